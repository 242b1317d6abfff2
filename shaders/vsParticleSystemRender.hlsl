// Camera-facing particle quads expanded here instead of in a geometry shader: six vertices (two
// triangles of a triangle list) per particle slot, the slot and the corner taken from the vertex
// index. A slot that is not alive collapses to a point and draws nothing.
#include "ParticleRendering.hlsli"

static const float2 kCorners[6] = {float2(-1.0f, 1.0f), float2(1.0f, 1.0f),   float2(-1.0f, -1.0f),
                                   float2(-1.0f, -1.0f), float2(1.0f, 1.0f), float2(1.0f, -1.0f)};

ParticleVertex main(uint vertexId : SV_VertexID)
{
    Particle p = RenderParticles[vertexId / kVerticesPerParticle];
    float2 corner = kCorners[vertexId % kVerticesPerParticle];
    bool alive = IsAlive(p);
    float size = alive ? lerp(StartSize, EndSize, p.Progress) : 0.0f;
    float3 centre = mul(float4(p.Position, 1.0f), SystemWorld).xyz;
    float3 world = centre + (corner.x * CameraRight + corner.y * CameraUp) * size;

    ParticleVertex output;
    output.Position = mul(float4(world, 1.0f), ViewProjection);
    output.TexCoordDepth.xy = corner * float2(0.5f, -0.5f) + 0.5f;
    float fade = FadeOut != 0 ? 1.0f - p.Progress : 1.0f;
    output.Color = float4(ParticleColor.rgb * (1.0f + Brightness), ParticleColor.a * fade);
    output.TexCoordDepth.z = output.Position.w;
    return output;
}
