// "InterpolateInsctrIrradiance": every sample's inscattering from its two sources along the slice.
#include "LightScatteringCommon.hlsli"

Texture2D<float4> RayMarchedLight : register(t5);
Texture2D<uint2> InterpolationSources : register(t6);

float4 InterpolateInsctrIrradiance(FullScreenPixel input) : SV_Target
{
    uint sample = (uint)input.Position.x;
    uint slice = (uint)input.Position.y;
    uint2 sources = min(InterpolationSources.Load(int3(sample, slice, 0)), MAX_SAMPLES_IN_SLICE - 1);
    float4 left = RayMarchedLight.Load(int3(sources.x, slice, 0));
    float4 right = RayMarchedLight.Load(int3(sources.y, slice, 0));
    // Every position is taken to float before the subtraction: a float minus a uint was compiled as
    // the float plus the uint's integer negation, a number near 2^32, which pinned the weight at 1
    // and gave every sample its right source (a staircase along each slice).
    float position = (float)sample;
    float leftPosition = (float)sources.x;
    float rightPosition = (float)sources.y;
    float weight = rightPosition > leftPosition ? saturate((position - leftPosition) / (rightPosition - leftPosition)) : 0.0;
    return float4(lerp(left.rgb, right.rgb, weight), 0.0);
}
