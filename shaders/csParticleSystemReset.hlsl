// Frees every slot, so that the next update emits the particles anew.
#include "ParticleUpdate.hlsli"

RWStructuredBuffer<Particle> Particles : register(u0);

[numthreads(32, 1, 1)]
void main(uint3 id : SV_DispatchThreadID)
{
    Particle p = Particles[id.x];
    p.Age = 1.0f;
    p.Lifetime = 0.0f;
    p.Velocity = float3(0.0f, 0.0f, 0.0f);
    p.Size = 0.0f;
    Particles[id.x] = p;
}
