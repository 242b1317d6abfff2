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
    float weight = sources.y > sources.x ? saturate(((float)sample - sources.x) / (float)(sources.y - sources.x)) : 0.0;
    return float4(lerp(left.rgb, right.rgb, weight), 0.0);
}
