// Ordinary objects: the object colour lit by the light with Phong terms from the material constants,
// shadowed by the light's cascades.
#include "Common.hlsli"
#include "Shadows.hlsli"

float4 main(float4 position : SV_Position, float3 worldPosition : POSITION, float3 normal : NORMAL,
            float2 texCoord : TEXCOORD0, nointerpolation float4 objectColour : COLOR0,
            nointerpolation float3 shading : COLOR1) : SV_Target
{
    float3 n = normalize(normal);
    float3 toEye = normalize(CameraPosition - worldPosition);
    float3 colour = PhongLit(objectColour.rgb, shading, n, toEye, ShadowFactor(worldPosition, n));
    return float4(colour, objectColour.a);
}
