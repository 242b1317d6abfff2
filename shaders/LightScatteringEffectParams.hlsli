#ifndef LIGHT_SCATTERING_EFFECT_PARAMS_HLSLI
#define LIGHT_SCATTERING_EFFECT_PARAMS_HLSLI
// "LightScatteringEffectParams": what the light-scattering passes need of the screen, the shadow
// cascades and the sampling settings (register b0 of "cbLightScatteringContainer"), written every
// eye while scattering is on. Every byte not written is 0.
#include "Interop.hlsli"

SHADER_CONSTANT_BUFFER(LightScatteringEffectParams, LightScatteringEffectParams, 0)
{
    float2 ScatteringScreenSize;            // the main camera's width and height in pixels
    float2 EffectPadding0;
    float2 InverseShadowMapResolution;      // 1 / resolution, twice
    float2 EffectPadding1;
    float RefinementThreshold;
    float FirstCascadeToRayMarch;
    float ScatteringExposure;
    float ScatteringCascadeCount;
    uint MaxSamplesInSlice;
    int EpipoleSamplingDensityFactor;
    uint ScatteringShadowMapResolution;
    uint MinMaxShadowMapResolution;
    uint SkyVisible;                        // 1 while the sky's own renderable is visible
    uint CorrectScatteringAtDepthBreaks;    // 0 or 1
    float2 EffectPadding2;
};

#ifdef __cplusplus
static_assert(sizeof(LightScatteringEffectParams) == 80, "LightScatteringEffectParams is 80 bytes");
static_assert(offsetof(LightScatteringEffectParams, InverseShadowMapResolution) == 16, "effect params layout");
static_assert(offsetof(LightScatteringEffectParams, RefinementThreshold) == 32, "effect params layout");
static_assert(offsetof(LightScatteringEffectParams, FirstCascadeToRayMarch) == 36, "effect params layout");
static_assert(offsetof(LightScatteringEffectParams, ScatteringExposure) == 40, "effect params layout");
static_assert(offsetof(LightScatteringEffectParams, ScatteringCascadeCount) == 44, "effect params layout");
static_assert(offsetof(LightScatteringEffectParams, MaxSamplesInSlice) == 48, "effect params layout");
static_assert(offsetof(LightScatteringEffectParams, EpipoleSamplingDensityFactor) == 52, "effect params layout");
static_assert(offsetof(LightScatteringEffectParams, ScatteringShadowMapResolution) == 56, "effect params layout");
static_assert(offsetof(LightScatteringEffectParams, MinMaxShadowMapResolution) == 60, "effect params layout");
static_assert(offsetof(LightScatteringEffectParams, SkyVisible) == 64, "effect params layout");
static_assert(offsetof(LightScatteringEffectParams, CorrectScatteringAtDepthBreaks) == 68, "effect params layout");
#endif
#endif
