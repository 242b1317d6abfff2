// Camera-facing particle quads expanded here instead of in a geometry shader: six vertices (two
// triangles of a triangle list) per particle slot, the slot and corner taken from the vertex index.
#include "MatrixBuffer.hlsli"
#include "Particles.hlsli"

cbuffer ParticleSystemRenderingCB : register(b1)
{
    float4x4 SystemWorld;
    float4 ParticleColor;
    float StartSize;
    float EndSize;
    uint FadeOut;
    float Brightness;
    float RenderDuration;
};

StructuredBuffer<Particle> RenderParticles : register(t0);

struct ParticleVertex
{
    float4 Position : SV_Position;
    float2 TexCoord : TEXCOORD0;
    float4 Color : COLOR0;
    float Depth : TEXCOORD1;
};

static const float2 kCorners[6] = {float2(-1, 1), float2(1, 1), float2(-1, -1), float2(-1, -1), float2(1, 1), float2(1, -1)};

ParticleVertex main(uint vertexId : SV_VertexID)
{
    Particle p = RenderParticles[vertexId / 6];
    float2 corner = kCorners[vertexId % 6];
    bool alive = p.Age < p.Lifetime;
    float size = alive ? lerp(StartSize, EndSize, p.Size) : 0.0f;
    float3 centre = mul(float4(p.Position, 1.0f), SystemWorld).xyz;
    float3 world = centre + (corner.x * CameraRight + corner.y * CameraUp) * size;

    ParticleVertex output;
    output.Position = mul(float4(world, 1.0f), ViewProjection);
    output.TexCoord = corner * float2(0.5f, -0.5f) + 0.5f;
    float fade = FadeOut != 0 ? 1.0f - p.Size : 1.0f;
    output.Color = float4(ParticleColor.rgb * (1.0f + Brightness), ParticleColor.a * fade);
    output.Depth = output.Position.w;
    return output;
}
