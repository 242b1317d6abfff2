#ifndef LIGHT_SCATTERIN_MISC_DYNAMIC_HLSLI
#define LIGHT_SCATTERIN_MISC_DYNAMIC_HLSLI
// "LightScatterinMiscDynamic" (register b3 of "cbLightScatteringContainer", 32 bytes): rewritten by
// each scattering draw that needs it, with a discarding map just before the draw. The min/max level
// build writes the source and destination columns of the level and the cascade; the ray marches
// write the min/max resolution and the cascade.
#include "Interop.hlsli"

SHADER_CONSTANT_BUFFER(LightScatteringMiscDynamic, LightScatterinMiscDynamic, 3)
{
    uint MinMaxSourceX;          // first column of the level below
    float MiscPadding0;
    uint MinMaxDestinationX;     // first column of the level drawn
    float MiscPadding1;
    float RayMarchMinMaxResolution;   // the min/max tree's largest step (0 in the level build)
    float MiscCascadeIndex;
    float2 MiscPadding2;
};

#ifdef __cplusplus
static_assert(sizeof(LightScatteringMiscDynamic) == 32, "LightScatterinMiscDynamic is 32 bytes");
static_assert(offsetof(LightScatteringMiscDynamic, MinMaxDestinationX) == 8, "misc dynamic layout");
static_assert(offsetof(LightScatteringMiscDynamic, RayMarchMinMaxResolution) == 16, "misc dynamic layout");
static_assert(offsetof(LightScatteringMiscDynamic, MiscCascadeIndex) == 20, "misc dynamic layout");
static_assert(offsetof(LightScatteringMiscDynamic, MiscPadding2) == 24, "misc dynamic layout");
#endif
#endif
