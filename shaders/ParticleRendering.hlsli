#ifndef PARTICLE_RENDERING_HLSLI
#define PARTICLE_RENDERING_HLSLI
// "ParticleSystemRenderingCB": how one particle system is drawn (b1 after "GOMatrixBuffer").
#include "MatrixBuffer.hlsli"
#include "Particles.hlsli"

cbuffer ParticleSystemRenderingCB : register(b1)
{
    float4x4 SystemWorld;       // the system's world matrix when it is attached, else identity
    float4 ParticleColor;
    float StartSize;            // half the quad's edge at the start of a life, world units
    float EndSize;              // and at its end
    uint FadeOut;               // 1: alpha falls to 0 over a life
    float Brightness;           // colour scale - 1
    float RenderDuration;       // seconds
};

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
