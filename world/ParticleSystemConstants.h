#pragma once
// Data shared by the particle systems and the particle shaders (shaders/Particles.hlsli,
// ParticleUpdate.hlsli, ParticleRendering.hlsli): the particle record of the simulation buffers
// and the two constant buffers, "ParticleSystemUpdateCB" (compute stage) and
// "ParticleSystemRenderingCB" (drawing stages), each declared once in its interop header.

#include <cstddef>
#include <cstdint>

#include "platform/math/XMath.h"
#include "shaders/ParticleSystemRenderingCB.hlsli"
#include "shaders/ParticleSystemUpdateCB.hlsli"

// One slot of the particle buffers. Alive while 0 <= age < lifetime, waiting for its first
// appearance while age < 0, free once age >= lifetime; a record of zeros is free.
struct ParticleRecord
{
    DirectX::XMFLOAT3 position;   // world space, or the system's own space when attached
    float age;                    // seconds
    DirectX::XMFLOAT3 velocity;   // units per second
    float lifetime;               // seconds
    uint32_t random[4];           // written at creation; the first word advances with every emission
    float progress;               // age / lifetime, 0 to 1
};
static_assert(sizeof(ParticleRecord) == 52, "the particle record is 52 bytes");
static_assert(offsetof(ParticleRecord, random) == 32, "the random words are bytes 32 to 47");
static_assert(offsetof(ParticleRecord, progress) == 48, "particle record layout");

// The update and reset shaders run this many threads per group, one slot each.
constexpr uint32_t kParticleThreadGroupSize = 32;
// The drawing vertex shader expands each slot into a camera-facing quad: a particle system is drawn
// as a triangle list of this many vertices per slot, without vertex buffers.
constexpr uint32_t kParticleVerticesPerSlot = 6;
