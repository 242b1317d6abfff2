// "GOSunLightBuffer": the sun's constants, register 3 of "GOBuf" behind the per-object buffers.
cbuffer GOSunLightBuffer : register(b3)
{
    float3 SunDirection;                 // the way the light travels; straight down at noon
    float3 SunLightColor;
    float3 SunAmbientColor;
    float4 SunCascadeSplits[2];          // split i in component i % 4 of entry i / 4
    float4 SunCascadeRanges[24];         // per cascade: scale, bias, (start, end, 0, 0)
    float SunCascadeCount;
};
