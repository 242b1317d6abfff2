// Constant buffers of ordinary objects ("GOBuf": vertex and pixel stages, registers in container
// order) and the engine's mesh vertex.
#include "GOMaterialBuffer.hlsli"
#include "GOObjectBuffer.hlsli"
#include "MatrixBuffer.hlsli"

// A surface of the given colour lit by the light with the Phong terms of the material constants
// (shading: diffuse weight, ambient weight, specular power, as the vertex stage passed them on):
// ambient plus diffuse light, and a quarter-strength white highlight. n and toEye are unit vectors;
// lit is 1 where the light reaches the surface and 0 in shadow (ambient stays).
float3 PhongLit(float3 albedo, float3 shading, float3 n, float3 toEye, float lit)
{
    float3 toLight = DirectionToLight();
    float diffuse = saturate(dot(n, toLight));
    float specular = diffuse > 0.0f ? pow(saturate(dot(reflect(-toLight, n), toEye)), max(shading.z, 1.0f)) : 0.0f;
    return albedo * (shading.y + shading.x * diffuse * lit) + specular * 0.25f * lit;
}

// The 56-byte mesh vertex, fields in buffer order.
struct MeshVertex
{
    float3 Position : POSITION;
    float3 Normal : NORMAL;
    float2 TexCoord : TEXCOORD0;
    float3 Tangent : TANGENT;
    float3 Bitangent : BINORMAL;
};

