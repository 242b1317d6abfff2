// Reflection surfaces (the floor): the diffuse texture in the object colour, lit and shadowed like
// the other objects. Alpha is the share of the reflection that shows: more at grazing angles (Schlick).
#include "Common.hlsli"
#include "Shadows.hlsli"

Texture2D Diffuse : register(t0);
SamplerState DiffuseSampler : register(s0);

// Share of the reflection seen straight from above.
static const float kBaseReflectivity = 0.3f;

float4 main(float4 position : SV_Position, float3 worldPosition : POSITION, float3 normal : NORMAL,
            float2 texCoord : TEXCOORD0, nointerpolation float4 objectColour : COLOR0,
            nointerpolation float3 shading : COLOR1) : SV_Target
{
    float3 n = normalize(normal);
    float3 toEye = normalize(CameraPosition - worldPosition);
    float3 albedo = Diffuse.Sample(DiffuseSampler, texCoord).rgb * objectColour.rgb;
    float3 colour = PhongLit(albedo, shading, n, toEye, ShadowFactor(worldPosition, n));
    float grazing = 1.0f - saturate(dot(n, toEye));
    float reflectivity = kBaseReflectivity + (1.0f - kBaseReflectivity) * pow(grazing, 5.0f);
    return float4(colour, reflectivity);
}
