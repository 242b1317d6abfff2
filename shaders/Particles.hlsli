#ifndef PARTICLES_HLSLI
#define PARTICLES_HLSLI
// GPU particle systems: the 52-byte particle record shared by the simulation and drawing shaders,
// and the random numbers of the simulation.
//
// A slot is alive while 0 <= Age < Lifetime, waiting for its first appearance while Age < 0, and
// free once Age >= Lifetime (a record of zeros is free).

struct Particle
{
    float3 Position;    // world space, or the system's own space when the system is attached
    float Age;          // seconds since the particle appeared
    float3 Velocity;    // units per second
    float Lifetime;     // seconds
    uint4 Random;       // four random words written at creation; x is advanced by every emission
    float Progress;     // Age / Lifetime, 0 to 1: start size to end size
};

// Quad corners of one particle: two triangles of a triangle list.
static const uint kVerticesPerParticle = 6;

bool IsAlive(Particle p) { return p.Age >= 0.0f && p.Age < p.Lifetime; }

// Next value of a xorshift generator; its float in [0, 1).
uint NextRandom(inout uint state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

float RandomFloat(inout uint state) { return (NextRandom(state) & 0xFFFFFF) / 16777216.0f; }
#endif
