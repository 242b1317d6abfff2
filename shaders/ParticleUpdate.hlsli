#ifndef PARTICLE_UPDATE_HLSLI
#define PARTICLE_UPDATE_HLSLI
// "ParticleSystemUpdateCB": the emitter settings of one particle system (compute stage, b0), and
// the resources of the update and reset dispatches.
#include "Particles.hlsli"

cbuffer ParticleSystemUpdateCB : register(b0)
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
};

RWStructuredBuffer<Particle> Particles : register(u0);
Texture3D<float4> Noise : register(t0);
SamplerState NoiseSampler : register(s0);

// Threads per group of the update and reset dispatches, one slot each.
#define PARTICLE_GROUP_SIZE 32
#endif
