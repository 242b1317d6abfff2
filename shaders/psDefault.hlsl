// Ordinary objects: the object colour lit by the light with Phong terms from the material constants.
#include "Common.hlsli"

float4 main(float4 position : SV_Position, float3 worldPosition : POSITION, float3 normal : NORMAL,
            float2 texCoord : TEXCOORD0) : SV_Target
{
    float3 n = normalize(normal);
    float3 toLight = DirectionToLight();
    float3 toEye = normalize(CameraPosition - worldPosition);
    float diffuse = saturate(dot(n, toLight));
    float specular = diffuse > 0.0f ? pow(saturate(dot(reflect(-toLight, n), toEye)), max(Shading.z, 1.0f)) : 0.0f;
    float3 colour = ObjectColor.rgb * (Shading.y + Shading.x * diffuse) + specular * 0.25f;
    return float4(colour, ObjectColor.a);
}
