// "RenderSliceUVDirInShadowMapTexture": per slice (column) and cascade (row) where the slice's view
// rays start in the cascade's shadow map (the camera's position) and the direction, one shadow-map
// texel long, in which the slice runs away from there.
#include "LightScatteringCommon.hlsli"

Texture2D<float4> SliceEnds : register(t1);

float2 ShadowUv(float3 position, uint cascade)
{
    float3 lightPosition = mul(float4(position, 1.0), ScatteringLightOrientation).xyz;
    float3 p = lightPosition * ScatteringCascades[cascade].ScatteringCascadeScale.xyz +
               ScatteringCascades[cascade].ScatteringCascadeBias.xyz;
    return float2(p.x * 0.5 + 0.5, 0.5 - p.y * 0.5);
}

float4 RenderSliceUVDirInShadowMapTexture(FullScreenPixel input) : SV_Target
{
    uint slice = (uint)input.Position.x;
    uint cascade = min((uint)input.Position.y, 7u);
    float4 ends = SliceEnds.Load(int3(slice, 0, 0));
    if (ends.x <= kInvalidCoordinate * 0.5)
        return 0.0;
    float2 origin = ShadowUv(CameraWorldPosition.xyz, cascade);
    float2 far = ShadowUv(WorldPosition(ends.zw, max(ScatteringCascades[cascade].ScatteringCascadeRange.y, 1.0)), cascade);
    float2 direction = far - origin;
    float texelsLong = length(direction) * ScatteringShadowMapResolution;
    return float4(origin, texelsLong > 1e-3 ? direction / texelsLong : float2(0.0, 0.0));
}
