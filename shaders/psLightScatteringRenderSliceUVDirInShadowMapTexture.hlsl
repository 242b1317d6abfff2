// "RenderSliceUVDirInShadowMapTexture": per slice (column) and cascade (row) where the slice's view
// rays start in the cascade's shadow map (the camera's position) and the direction, one shadow-map
// texel long, in which the slice runs away from there.
#include "LightScatteringCommon.hlsli"

Texture2D<float4> SliceEnds : register(t1);

// The cascade of a row (the last one for rows beyond it), picked out of the eight by constant
// indices. Indexed at run time, the array is copied whole into an indexable temporary by the
// build's first compiler, once for every read, and the software rasterizer's shader compiler then
// took about 9 s over this shader in a game's first frame (the rest of that frame about 3 s).
ScatteringCascade CascadeOfRow(uint row)
{
    ScatteringCascade cascade = ScatteringCascades[0];
    [unroll] for (uint i = 1; i < 8; ++i)
    {
        if (i <= row)
            cascade = ScatteringCascades[i];
    }
    return cascade;
}

float2 ShadowUv(float3 position, ScatteringCascade cascade)
{
    float3 lightPosition = mul(float4(position, 1.0), ScatteringLightOrientation).xyz;
    float3 p = lightPosition * cascade.ScatteringCascadeScale.xyz + cascade.ScatteringCascadeBias.xyz;
    return float2(p.x * 0.5 + 0.5, 0.5 - p.y * 0.5);
}

float4 RenderSliceUVDirInShadowMapTexture(FullScreenPixel input) : SV_Target
{
    uint slice = (uint)input.Position.x;
    ScatteringCascade cascade = CascadeOfRow((uint)input.Position.y);
    float4 ends = SliceEnds.Load(int3(slice, 0, 0));
    if (ends.x <= kInvalidCoordinate * 0.5)
        return 0.0;
    float2 origin = ShadowUv(CameraWorldPosition.xyz, cascade);
    float2 far = ShadowUv(WorldPosition(ends.zw, max(cascade.ScatteringCascadeRange.y, 1.0)), cascade);
    float2 direction = far - origin;
    float texelsLong = length(direction) * ScatteringShadowMapResolution;
    return float4(origin, texelsLong > 1e-3 ? direction / texelsLong : float2(0.0, 0.0));
}
