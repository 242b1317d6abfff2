#ifndef PARTICLES_HLSLI
#define PARTICLES_HLSLI
// GPU particle systems: the 52-byte particle record and the random numbers of the simulation.

struct Particle
{
    float3 Position;
    float Age;          // seconds since emission; at or past Lifetime the slot is free
    float3 Velocity;
    float Lifetime;
    uint4 Random;       // four random words written at creation, advanced on every emission
    float Size;         // 0 to 1: fraction of the way from start size to end size
};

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
