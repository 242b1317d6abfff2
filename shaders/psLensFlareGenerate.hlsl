// Ghosts and a halo from the extracted features: the image is mirrored through the centre; ghosts
// are samples spaced along the line to the centre, weighted down away from it; the halo is a ring
// sample at the halo width along the same direction. The colour channels are taken a little apart
// (chromatic distortion, in texels).
#include "PostProcessingLensFlare.hlsli"

Texture2D Features : register(t0);
SamplerState LinearClamp : register(s0);

float3 Distorted(float2 texCoord, float2 direction, float3 distortion)
{
    return float3(Features.SampleLevel(LinearClamp, texCoord - direction * distortion.r, 0.0f).r,
                  Features.SampleLevel(LinearClamp, texCoord, 0.0f).g,
                  Features.SampleLevel(LinearClamp, texCoord + direction * distortion.b, 0.0f).b);
}

float Falloff(float2 texCoord, float power)
{
    const float distance = length(float2(0.5f, 0.5f) - texCoord) / length(float2(0.5f, 0.5f));
    return pow(saturate(1.0f - distance), power);
}

float4 main(float4 position : SV_Position, float2 texCoord : TEXCOORD0) : SV_Target
{
    float width, height;
    Features.GetDimensions(width, height);
    const float3 distortion = ChromaDistortion / width;
    const float2 mirrored = float2(1.0f, 1.0f) - texCoord;
    const float2 ghostStep = (float2(0.5f, 0.5f) - mirrored) * GhostDispersal;
    const float stepLength = length(ghostStep);
    const float2 direction = stepLength > 0.0f ? ghostStep / stepLength : float2(0.0f, 0.0f);

    float3 result = 0.0f;
    const int samples = clamp(GhostSamples, 0, 64);
    for (int i = 0; i < samples; ++i)
    {
        const float2 offset = frac(mirrored + ghostStep * i);
        result += Distorted(offset, direction, distortion) * Falloff(offset, GhostFallofPowerWeight);
    }
    const float2 halo = frac(mirrored + direction * HaloWidth);
    result += Distorted(halo, direction, distortion) * Falloff(halo, HaloFallofPowerWeight);
    return float4(result, 1.0f);
}
