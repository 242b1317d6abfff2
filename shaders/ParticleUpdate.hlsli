#ifndef PARTICLE_UPDATE_HLSLI
#define PARTICLE_UPDATE_HLSLI
// The resources of the particle update and reset dispatches: "ParticleSystemUpdateCB" (b0), the
// particle records, the noise volume.
#include "ParticleSystemUpdateCB.hlsli"
#include "Particles.hlsli"

RWStructuredBuffer<Particle> Particles : register(u0);
Texture3D<float4> Noise : register(t0);
SamplerState NoiseSampler : register(s0);

// Threads per group of the update and reset dispatches, one slot each.
#define PARTICLE_GROUP_SIZE 32
#endif
