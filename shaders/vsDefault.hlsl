// Ordinary objects: world and clip position, world normal and texture coordinate.
#include "Common.hlsli"

struct LitVertex
{
    float4 Position : SV_Position;
    float3 WorldPosition : POSITION;
    float3 Normal : NORMAL;
    float2 TexCoord : TEXCOORD0;
};

LitVertex main(MeshVertex input)
{
    LitVertex output;
    float4 world = mul(float4(input.Position, 1.0f), World);
    output.WorldPosition = world.xyz;
    output.Position = mul(world, ViewProjection);
    output.Normal = normalize(mul(input.Normal, (float3x3)World));
    output.TexCoord = input.TexCoord;
    return output;
}
