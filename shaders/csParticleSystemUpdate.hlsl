// Ages and moves every particle up to the particle count. A free slot is emitted again from the
// emitter box unless the system stops emitting; it waits a random share of its lifetime first, so
// that a started system emits evenly instead of in bursts.
#include "ParticleUpdate.hlsli"

Particle Emit(Particle p, uint slot)
{
    uint state = p.Random.x ^ (slot * 747796405u + 2891336453u);
    float3 where = float3(0.5f, 0.5f, 0.5f);
    if (EmitInVolume != 0)
        where = float3(RandomFloat(state), RandomFloat(state), RandomFloat(state));
    p.Position = EmitterCorner + where.x * EmitterSize.x * EmitterX + where.y * EmitterSize.y * EmitterY +
                 where.z * EmitterSize.z * EmitterZ;
    float3 jitter = float3(RandomFloat(state), RandomFloat(state), RandomFloat(state)) * 2.0f - 1.0f;
    float speed = 1.0f + SpeedVariation * (RandomFloat(state) * 2.0f - 1.0f);
    p.Velocity = (EmissionVelocity + jitter * Spread * max(EmissionSpeed, 1.0f)) * speed;
    p.Lifetime = max(Duration * (1.0f - LifetimeVariation * RandomFloat(state)), 0.01f);
    p.Age = -RandomFloat(state) * p.Lifetime;
    p.Progress = 0.0f;
    p.Random.x = state == 0 ? 0x9E3779B9u : state;
    return p;
}

[numthreads(PARTICLE_GROUP_SIZE, 1, 1)]
void main(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= ParticleCount)
        return;
    Particle p = Particles[id.x];
    if (p.Age >= p.Lifetime)
    {
        if (StopEmission != 0)
            return;
        p = Emit(p, id.x);
    }
    else if (p.Age < 0.0f)
    {
        // Not yet seen: when the system stops emitting it never appears.
        if (StopEmission != 0)
        {
            p.Age = 0.0f;
            p.Lifetime = 0.0f;
        }
        else
        {
            p.Age += FrameTime;
        }
    }
    else
    {
        float3 acceleration = Force + float3(0.0f, -Gravity, 0.0f);
        if (UseNoise != 0)
            acceleration += (Noise.SampleLevel(NoiseSampler, p.Position * 0.1f, 0).xyz * 2.0f - 1.0f) * SwirlStrength;
        p.Velocity += acceleration * FrameTime;
        p.Velocity *= saturate(1.0f - Drag * FrameTime);
        p.Position += p.Velocity * FrameTime;
        p.Age += FrameTime;
        p.Progress = saturate(p.Age / p.Lifetime);
    }
    Particles[id.x] = p;
}
