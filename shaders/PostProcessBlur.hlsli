// Separable blur of the texture in slot 0 along one axis: BlurSize texels to either side, weighted
// by a normal curve of standard deviation BlurSize / 2 (at least half a texel). The target has the
// source's size, so every tap falls on a texel centre: the taps are read whole (no filtering),
// with the coordinates held at the edges as a clamping sampler would.
#include "PostProcessingLensFlare.hlsli"

Texture2D BlurSource : register(t0);

float4 BlurAlong(float4 position, int2 axis)
{
    uint width, height;
    BlurSource.GetDimensions(width, height);
    const int2 last = int2(width, height) - 1;
    const int2 centre = int2(position.xy);
    const int radius = clamp(BlurSize, 0, 32);
    const float sigma = max(0.5f * radius, 0.5f);
    const float falloff = -0.5f / (sigma * sigma);
    float4 sum = BlurSource.Load(int3(centre, 0));
    float weights = 1.0f;
    for (int i = 1; i <= radius; ++i)
    {
        const float weight = exp(float(i * i) * falloff);
        const float4 before = BlurSource.Load(int3(clamp(centre - i * axis, int2(0, 0), last), 0));
        const float4 after = BlurSource.Load(int3(clamp(centre + i * axis, int2(0, 0), last), 0));
        sum += weight * (before + after);
        weights += 2.0f * weight;
    }
    return sum / weights;
}
