#pragma once
// Data shared by the particle systems and the particle shaders (shaders/Particles.hlsli,
// ParticleUpdate.hlsli, ParticleRendering.hlsli): the particle record of the simulation buffers
// and the two constant buffers, "ParticleSystemUpdateCB" (compute stage) and
// "ParticleSystemRenderingCB" (drawing stages).

#include <cstddef>
#include <cstdint>

#include "platform/math/XMath.h"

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

struct alignas(16) ParticleSystemUpdateConstants
{
    DirectX::XMFLOAT3 emitterCorner;
    float frameTime;   // seconds
    DirectX::XMFLOAT3 emitterSize;
    float duration;   // seconds
    DirectX::XMFLOAT3 emissionVelocity;
    float emissionSpeed;
    DirectX::XMFLOAT3 force;   // constant acceleration besides gravity
    float forceStrength;
    DirectX::XMFLOAT3 emitterX;
    uint32_t useNoise;
    DirectX::XMFLOAT3 emitterY;
    uint32_t particleCount;
    DirectX::XMFLOAT3 emitterZ;
    float spread;   // 0 to 1
    DirectX::XMFLOAT3 emitterPosition;
    float drag;   // 0 to 1 per second
    float speedVariation;
    float lifetimeVariation;
    uint32_t stopEmission;
    uint32_t emitInVolume;
    float swirlStrength;   // units per second squared
    float gravity;         // units per second squared
    float unused[2];
};
static_assert(sizeof(ParticleSystemUpdateConstants) == 160, "ParticleSystemUpdateCB is 160 bytes");
static_assert(offsetof(ParticleSystemUpdateConstants, frameTime) == 12, "update constants layout");
static_assert(offsetof(ParticleSystemUpdateConstants, duration) == 28, "update constants layout");
static_assert(offsetof(ParticleSystemUpdateConstants, emissionVelocity) == 32, "update constants layout");
static_assert(offsetof(ParticleSystemUpdateConstants, force) == 48, "update constants layout");
static_assert(offsetof(ParticleSystemUpdateConstants, useNoise) == 76, "update constants layout");
static_assert(offsetof(ParticleSystemUpdateConstants, particleCount) == 92, "update constants layout");
static_assert(offsetof(ParticleSystemUpdateConstants, spread) == 108, "update constants layout");
static_assert(offsetof(ParticleSystemUpdateConstants, emitterPosition) == 112, "update constants layout");
static_assert(offsetof(ParticleSystemUpdateConstants, drag) == 124, "update constants layout");
static_assert(offsetof(ParticleSystemUpdateConstants, speedVariation) == 128, "update constants layout");
static_assert(offsetof(ParticleSystemUpdateConstants, lifetimeVariation) == 132, "update constants layout");
static_assert(offsetof(ParticleSystemUpdateConstants, stopEmission) == 136, "update constants layout");
static_assert(offsetof(ParticleSystemUpdateConstants, emitInVolume) == 140, "update constants layout");
static_assert(offsetof(ParticleSystemUpdateConstants, swirlStrength) == 144, "update constants layout");
static_assert(offsetof(ParticleSystemUpdateConstants, gravity) == 148, "update constants layout");

struct alignas(16) ParticleSystemRenderingConstants
{
    DirectX::XMFLOAT4X4 systemWorld;   // transposed; identity unless the system is attached
    DirectX::XMFLOAT4 color;
    float startSize;   // half the quad's edge, world units
    float endSize;
    uint32_t fadeOut;   // 1: alpha falls to 0 over a life
    float brightness;   // colour scale - 1
    float duration;     // seconds
    float unused[3];
};
static_assert(sizeof(ParticleSystemRenderingConstants) == 112, "ParticleSystemRenderingCB is 112 bytes");
static_assert(offsetof(ParticleSystemRenderingConstants, color) == 64, "rendering constants layout");
static_assert(offsetof(ParticleSystemRenderingConstants, startSize) == 80, "rendering constants layout");
static_assert(offsetof(ParticleSystemRenderingConstants, fadeOut) == 88, "rendering constants layout");
static_assert(offsetof(ParticleSystemRenderingConstants, brightness) == 92, "rendering constants layout");
static_assert(offsetof(ParticleSystemRenderingConstants, duration) == 96, "rendering constants layout");

// The update and reset shaders run this many threads per group, one slot each.
constexpr uint32_t kParticleThreadGroupSize = 32;
// The drawing vertex shader expands each slot into a camera-facing quad: a particle system is drawn
// as a triangle list of this many vertices per slot, without vertex buffers.
constexpr uint32_t kParticleVerticesPerSlot = 6;
