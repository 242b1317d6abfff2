// Frees every slot of the buffer (one thread per slot over the whole capacity): the next update
// emits the particles anew. The random words are kept.
#include "ParticleUpdate.hlsli"

[numthreads(PARTICLE_GROUP_SIZE, 1, 1)]
void main(uint3 id : SV_DispatchThreadID)
{
    Particle p = Particles[id.x];
    p.Position = float3(0.0f, 0.0f, 0.0f);
    p.Age = 0.0f;
    p.Velocity = float3(0.0f, 0.0f, 0.0f);
    p.Lifetime = 0.0f;
    p.Progress = 0.0f;
    Particles[id.x] = p;
}
