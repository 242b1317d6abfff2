#ifndef PARTICLE_SYSTEM_UPDATE_CB_HLSLI
#define PARTICLE_SYSTEM_UPDATE_CB_HLSLI
// "ParticleSystemUpdateCB": the emitter settings of one particle system, read by the update and reset
// compute shaders.
#include "Interop.hlsli"

SHADER_CONSTANT_BUFFER(ParticleSystemUpdateConstants, ParticleSystemUpdateCB, 0)
{
    float3 EmitterCorner;       // corner of the emitter box: position - half the scaled, rotated box
    float FrameTime;            // seconds
    float3 EmitterSize;         // box edges along the emitter axes
    float Duration;             // lifetime of a particle, seconds
    float3 EmissionVelocity;
    float EmissionSpeed;        // length of EmissionVelocity
    float3 Force;               // constant acceleration besides gravity, units per second squared
    float ForceStrength;        // length of Force
    float3 EmitterX;
    uint UseNoise;              // 1: the noise volume swirls the particles
    float3 EmitterY;
    uint ParticleCount;
    float3 EmitterZ;
    float Spread;               // 0 to 1: random share of the emission direction
    float3 EmitterPosition;
    float Drag;                 // 0 to 1: share of the velocity lost per second
    float SpeedVariation;       // random share of the emission speed, both ways
    float LifetimeVariation;    // random share of the lifetime taken off
    uint StopEmission;          // 1: free slots stay free, the system fades out
    uint EmitInVolume;          // 1: anywhere in the emitter box, 0: at its centre
    float SwirlStrength;        // noise acceleration, units per second squared
    float Gravity;              // units per second squared, downwards
    float2 UpdatePadding;
};

#ifdef __cplusplus
static_assert(sizeof(ParticleSystemUpdateConstants) == 160, "ParticleSystemUpdateCB is 160 bytes");
static_assert(offsetof(ParticleSystemUpdateConstants, FrameTime) == 12, "update constants layout");
static_assert(offsetof(ParticleSystemUpdateConstants, Duration) == 28, "update constants layout");
static_assert(offsetof(ParticleSystemUpdateConstants, EmissionVelocity) == 32, "update constants layout");
static_assert(offsetof(ParticleSystemUpdateConstants, Force) == 48, "update constants layout");
static_assert(offsetof(ParticleSystemUpdateConstants, UseNoise) == 76, "update constants layout");
static_assert(offsetof(ParticleSystemUpdateConstants, ParticleCount) == 92, "update constants layout");
static_assert(offsetof(ParticleSystemUpdateConstants, Spread) == 108, "update constants layout");
static_assert(offsetof(ParticleSystemUpdateConstants, EmitterPosition) == 112, "update constants layout");
static_assert(offsetof(ParticleSystemUpdateConstants, Drag) == 124, "update constants layout");
static_assert(offsetof(ParticleSystemUpdateConstants, SpeedVariation) == 128, "update constants layout");
static_assert(offsetof(ParticleSystemUpdateConstants, LifetimeVariation) == 132, "update constants layout");
static_assert(offsetof(ParticleSystemUpdateConstants, StopEmission) == 136, "update constants layout");
static_assert(offsetof(ParticleSystemUpdateConstants, EmitInVolume) == 140, "update constants layout");
static_assert(offsetof(ParticleSystemUpdateConstants, SwirlStrength) == 144, "update constants layout");
static_assert(offsetof(ParticleSystemUpdateConstants, Gravity) == 148, "update constants layout");
#endif
#endif
