#ifndef PARTICLE_SYSTEM_RENDERING_CB_HLSLI
#define PARTICLE_SYSTEM_RENDERING_CB_HLSLI
// "ParticleSystemRenderingCB": how one particle system is drawn (b1 after "GOMatrixBuffer").
#include "Interop.hlsli"

SHADER_CONSTANT_BUFFER(ParticleSystemRenderingConstants, ParticleSystemRenderingCB, 1)
{
    float4x4 SystemWorld;       // the system's world matrix when it is attached, else identity
    float4 ParticleColor;
    float StartSize;            // half the quad's edge at the start of a life, world units
    float EndSize;              // and at its end
    uint FadeOut;               // 1: alpha falls to 0 over a life
    float Brightness;           // colour scale - 1
    float RenderDuration;       // seconds
    float3 RenderingPadding;
};

#ifdef __cplusplus
static_assert(sizeof(ParticleSystemRenderingConstants) == 112, "ParticleSystemRenderingCB is 112 bytes");
static_assert(offsetof(ParticleSystemRenderingConstants, ParticleColor) == 64, "rendering constants layout");
static_assert(offsetof(ParticleSystemRenderingConstants, StartSize) == 80, "rendering constants layout");
static_assert(offsetof(ParticleSystemRenderingConstants, FadeOut) == 88, "rendering constants layout");
static_assert(offsetof(ParticleSystemRenderingConstants, Brightness) == 92, "rendering constants layout");
static_assert(offsetof(ParticleSystemRenderingConstants, RenderDuration) == 96, "rendering constants layout");
#endif
#endif
