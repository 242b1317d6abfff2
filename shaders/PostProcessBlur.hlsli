// Separable blur of the texture in slot 0 along one axis: BlurSize texels to either side, weighted
// by a normal curve of standard deviation BlurSize / 2 (at least half a texel).
#include "PostProcessingLensFlare.hlsli"

Texture2D BlurSource : register(t0);
SamplerState BlurSampler : register(s0);

float4 BlurAlong(float2 texCoord, float2 axis)
{
    float width, height;
    BlurSource.GetDimensions(width, height);
    const float2 step = axis / float2(width, height);
    const int radius = clamp(BlurSize, 0, 32);
    const float sigma = max(0.5f * radius, 0.5f);
    float4 sum = 0.0f;
    float weights = 0.0f;
    for (int i = -radius; i <= radius; ++i)
    {
        const float weight = exp(-(i * i) / (2.0f * sigma * sigma));
        sum += weight * BlurSource.SampleLevel(BlurSampler, texCoord + i * step, 0.0f);
        weights += weight;
    }
    return sum / weights;
}
