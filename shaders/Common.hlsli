// Constant buffers of ordinary objects ("GOBuf": vertex and pixel stages, registers in container
// order) and the engine's mesh vertex.
#include "MatrixBuffer.hlsli"

cbuffer GOObjectBuffer : register(b1)
{
    float4x4 World;
    float4x4 InverseWorldRows;           // stored without transposing
    float4 ObjectColor;
};

cbuffer GOMaterialBuffer : register(b2)
{
    float3 Shading;                      // diffuse weight, ambient weight, specular power
};

// The 56-byte mesh vertex, fields in buffer order.
struct MeshVertex
{
    float3 Position : POSITION;
    float3 Normal : NORMAL;
    float2 TexCoord : TEXCOORD0;
    float3 Tangent : TANGENT;
    float3 Bitangent : BINORMAL;
};

