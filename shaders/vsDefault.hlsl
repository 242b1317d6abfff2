// Ordinary objects: world and clip position, world normal, texture coordinate and the object colour.
// The object colour travels to the pixel stage as a flat attribute: a pixel shader that read it from
// the per-object buffer would see that buffer change with every draw, which the software rasterizer
// pays for with a copy of the buffer per draw.
#include "Common.hlsli"

struct LitVertex
{
    float4 Position : SV_Position;
    float3 WorldPosition : POSITION;
    float3 Normal : NORMAL;
    float2 TexCoord : TEXCOORD0;
    nointerpolation float4 Colour : COLOR0;
};

LitVertex main(MeshVertex input)
{
    LitVertex output;
    float4 world = mul(float4(input.Position, 1.0f), World);
    output.WorldPosition = world.xyz;
    output.Position = mul(world, ViewProjection);
    output.Normal = normalize(mul(input.Normal, (float3x3)World));
    output.TexCoord = input.TexCoord;
    output.Colour = ObjectColor;
    return output;
}
