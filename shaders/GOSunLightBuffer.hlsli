#ifndef GO_SUN_LIGHT_BUFFER_HLSLI
#define GO_SUN_LIGHT_BUFFER_HLSLI
// "GOSunLightBuffer": the world's light as every object drawn with the shared container "GOBuf"
// receives it (register 3 of its vertex and pixel stages, behind the per-object buffers). The lit
// shaders read the direction and colours and, for shadowing, each cascade's scale, bias and range;
// the sky reads the direction. Every byte not written is 0: a count of 0 shadows nothing.
#include "Interop.hlsli"

// One cascade: the orthographic scale (sx, sy, sz, 0) and bias (tx, ty, tz, 0) that take
// light-space points into the cascade's clip space, and its (start, end, 0, 0) in view depth.
SHADER_STRUCT(CascadeRangeRecord)
{
    float4 Scale;
    float4 Bias;
    float4 Range;
};

SHADER_CONSTANT_BUFFER(SunLightConstants, GOSunLightBuffer, 3)
{
    float3 SunDirection;            // the way the light travels; straight down at noon
    float SunPadding0;
    float3 SunLightColour;
    float SunPadding1;
    float3 SunAmbientColour;
    float SunPadding2;
    float4 CascadeSplits[2];        // split i in component i % 4 of element i / 4
    CascadeRangeRecord Cascades[8];
    float CascadeCount;             // 0 without a light
    float3 SunPadding3;
};

#ifdef __cplusplus
static_assert(sizeof(CascadeRangeRecord) == 48, "a cascade's record is 48 bytes");
static_assert(offsetof(CascadeRangeRecord, Bias) == 16, "cascade record layout");
static_assert(offsetof(CascadeRangeRecord, Range) == 32, "cascade record layout");
static_assert(sizeof(SunLightConstants) == 480, "GOSunLightBuffer is 480 bytes");
static_assert(offsetof(SunLightConstants, SunLightColour) == 16, "GOSunLightBuffer layout");
static_assert(offsetof(SunLightConstants, SunAmbientColour) == 32, "GOSunLightBuffer layout");
static_assert(offsetof(SunLightConstants, CascadeSplits) == 48, "GOSunLightBuffer layout");
static_assert(offsetof(SunLightConstants, Cascades) == 80, "GOSunLightBuffer layout");
static_assert(offsetof(SunLightConstants, CascadeCount) == 464, "GOSunLightBuffer layout");
#endif
#endif
