// Light sprites of the lens-flare extraction: six vertices a sprite record (two triangles of a
// camera-facing quad), expanded here from the vertex index since there is no geometry stage.
#include "GOMatrixBuffer.hlsli"

struct LightSprite
{
    float3 Position;   // world position
    float Size;        // world units across
    float3 Colour;
};

StructuredBuffer<LightSprite> Sprites : register(t0);

struct SpriteVertex
{
    float4 Position : SV_Position;
    float2 TexCoord : TEXCOORD0;
    float3 Colour : COLOR0;
};

static const float2 kCorners[6] = {float2(-1, 1), float2(1, 1), float2(-1, -1),
                                   float2(-1, -1), float2(1, 1), float2(1, -1)};

SpriteVertex main(uint vertexId : SV_VertexID)
{
    const LightSprite sprite = Sprites[vertexId / 6];
    const float2 corner = kCorners[vertexId % 6];
    const float3 world = sprite.Position + (corner.x * CameraRight + corner.y * CameraUp) * (0.5f * sprite.Size);
    SpriteVertex output;
    output.Position = mul(float4(world, 1.0f), ViewProjection);
    output.TexCoord = float2(corner.x * 0.5f + 0.5f, 0.5f - corner.y * 0.5f);
    output.Colour = sprite.Colour;
    return output;
}
