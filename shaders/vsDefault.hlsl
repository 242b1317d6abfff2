// Ordinary objects: world and clip position, world normal, texture coordinate, the object colour and
// the material's shading constants. The last two travel to the pixel stage as flat attributes: a
// pixel shader that read them from their constant buffers would see those buffers change between
// draws, which the software rasterizer pays for with a copy of the buffer per draw.
#include "Common.hlsli"

struct LitVertex
{
    float4 Position : SV_Position;
    float3 WorldPosition : POSITION;
    float3 Normal : NORMAL;
    float2 TexCoord : TEXCOORD0;
    nointerpolation float4 Colour : COLOR0;
    nointerpolation float3 MaterialShading : COLOR1;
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
    output.MaterialShading = Shading;
    return output;
}
