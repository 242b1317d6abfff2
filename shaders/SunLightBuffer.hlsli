// "GOSunLightBuffer": the world's light as every object drawn with "GOBuf" receives it (register 3,
// behind the per-object buffers). Its C++ twin is SunLightConstants in world/SunLightBuffer.h.

struct CascadeRangeRecord
{
    float4 Scale;                        // sx, sy, sz: light space to the cascade's clip space
    float4 Bias;                         // tx, ty, tz
    float4 Range;                        // start and end distance in view depth
};

cbuffer GOSunLightBuffer : register(b3)
{
    float3 SunDirection;                 // the way the light travels
    float3 SunLightColour;
    float3 SunAmbientColour;
    float4 CascadeSplits[2];
    CascadeRangeRecord Cascades[8];
    float CascadeCount;                  // 0 without a light: nothing is shadowed
};
