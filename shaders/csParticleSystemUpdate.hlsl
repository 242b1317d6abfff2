// Ages and moves every particle; a free slot is emitted again from the emitter box unless the
// system stops emitting.
#include "ParticleUpdate.hlsli"

RWStructuredBuffer<Particle> Particles : register(u0);
Texture3D<float4> Noise : register(t0);
SamplerState NoiseSampler : register(s0);

[numthreads(32, 1, 1)]
void main(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= ParticleCount)
        return;
    Particle p = Particles[id.x];
    if (p.Age >= p.Lifetime)
    {
        if (StopEmission != 0)
            return;
        uint state = p.Random.x ^ (id.x * 747796405u + 2891336453u);
        float3 where = EmitInVolume != 0 ? float3(RandomFloat(state), RandomFloat(state), RandomFloat(state))
                                         : float3(0.5f, 0.5f, 0.5f);
        p.Position = EmitterCorner + where.x * EmitterSize.x * EmitterX + where.y * EmitterSize.y * EmitterY +
                     where.z * EmitterSize.z * EmitterZ;
        float3 jitter = float3(RandomFloat(state), RandomFloat(state), RandomFloat(state)) * 2.0f - 1.0f;
        float speed = 1.0f + SpeedVariation * (RandomFloat(state) * 2.0f - 1.0f);
        p.Velocity = (EmissionVelocity + jitter * Spread * max(EmissionSpeed, 1.0f)) * speed;
        p.Lifetime = max(Duration * (1.0f - LifetimeVariation * RandomFloat(state)), 0.01f);
        // Spread the first emissions over the lifetime so a system does not start in one burst.
        p.Age = RandomFloat(state) * p.Lifetime * 0.1f;
        p.Random.x = state;
        p.Size = 0.0f;
    }
    else
    {
        if (UseNoise != 0)
            p.Velocity += (Noise.SampleLevel(NoiseSampler, p.Position * 0.1f, 0).xyz * 2.0f - 1.0f) * SwirlStrength * FrameTime;
        p.Velocity.y -= Gravity * FrameTime;
        p.Velocity *= saturate(1.0f - Drag * FrameTime);
        p.Position += p.Velocity * FrameTime;
        p.Age += FrameTime;
        p.Size = saturate(p.Age / p.Lifetime);
    }
    Particles[id.x] = p;
}
