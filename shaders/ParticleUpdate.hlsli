// "ParticleSystemUpdateCB": the emitter settings of one particle system (compute stage).
#include "Particles.hlsli"

cbuffer ParticleSystemUpdateCB : register(b0)
{
    float3 EmitterCorner;
    float FrameTime;
    float3 EmitterSize;
    float Duration;
    float3 EmissionVelocity;
    float EmissionSpeed;
    float3 SecondVector;
    float SecondLength;
    float3 EmitterX;
    uint UseNoise;
    float3 EmitterY;
    uint ParticleCount;
    float3 EmitterZ;
    float Spread;
    float3 EmitterPosition;
    float Drag;
    float SpeedVariation;
    float LifetimeVariation;
    uint StopEmission;
    uint EmitInVolume;
    float SwirlStrength;
    float Gravity;
};

