#ifndef PARTICLE_RENDERING_HLSLI
#define PARTICLE_RENDERING_HLSLI
// What every particle drawing stage reads: "GOMatrixBuffer" (b0), "ParticleSystemRenderingCB" (b1)
// and the particle records.
#include "MatrixBuffer.hlsli"
#include "ParticleSystemRenderingCB.hlsli"
#include "Particles.hlsli"

// The particle records copied after the update, read by every drawing stage from t0.
StructuredBuffer<Particle> RenderParticles : register(t0);

// One register each, in this order, so that every compiler lays the pixel shader's input out alike.
struct ParticleVertex
{
    float4 Position : SV_Position;
    float3 TexCoordDepth : TEXCOORD0;   // sprite coordinate; view distance along the camera axis
    float4 Color : COLOR0;
};
#endif
