#ifndef LIGHT_SCATTERING_SKY_PARAMS_HLSLI
#define LIGHT_SCATTERING_SKY_PARAMS_HLSLI
// "LightScatteringSkyParams": the atmosphere's per-metre coefficients and the phase-function terms
// (register b2 of "cbLightScatteringContainer"), written once by the sky, followed by the
// atmosphere's dimensions and the refinement's sample step from the configuration ("ALS.EarthRadius",
// "ALS.HeightOfAtmosphere", "ALS.ParticleScale", "ALS.InitialSampleStepInSlice"), so that the built
// shaders follow the configuration without a rebuild. Every byte not written is 0.
#include "Interop.hlsli"

SHADER_CONSTANT_BUFFER(LightScatteringSkyParams, LightScatteringSkyParams, 2)
{
    float3 RayleighScattering;
    float SkyParamsPadding0;
    float3 MieScattering;
    float SkyParamsPadding1;
    float3 RayleighExtinction;
    float SkyParamsPadding2;
    float3 MieExtinction;
    float SkyParamsPadding3;
    float4 PhaseTerms;                      // 3 (1 - g^2) / (2 (2 + g^2)), 1 + g^2, -2 g, 1
    float3 AngularMieScattering;
    float SkyParamsPadding4;
    float3 AngularRayleighScattering;
    float SkyParamsPadding5;
    float3 TotalExtinction;
    float SkyParamsPadding6;
    float PhaseFunctionG;
    float EarthRadius;                      // metres
    float AtmosphereTopHeight;              // metres above the ground
    float SkyParamsPadding7;
    float2 ParticleScaleHeights;            // Rayleigh and Mie scale heights, metres
    uint InitialSampleStep;                 // samples between the refinement's ray-marched samples, 1 or more
    float SkyParamsPadding8;
};

#ifdef __cplusplus
static_assert(sizeof(LightScatteringSkyParams) == 160, "LightScatteringSkyParams is 160 bytes");
static_assert(offsetof(LightScatteringSkyParams, MieScattering) == 16, "sky params layout");
static_assert(offsetof(LightScatteringSkyParams, RayleighExtinction) == 32, "sky params layout");
static_assert(offsetof(LightScatteringSkyParams, MieExtinction) == 48, "sky params layout");
static_assert(offsetof(LightScatteringSkyParams, PhaseTerms) == 64, "sky params layout");
static_assert(offsetof(LightScatteringSkyParams, AngularMieScattering) == 80, "sky params layout");
static_assert(offsetof(LightScatteringSkyParams, AngularRayleighScattering) == 96, "sky params layout");
static_assert(offsetof(LightScatteringSkyParams, TotalExtinction) == 112, "sky params layout");
static_assert(offsetof(LightScatteringSkyParams, PhaseFunctionG) == 128, "sky params layout");
static_assert(offsetof(LightScatteringSkyParams, EarthRadius) == 132, "sky params layout");
static_assert(offsetof(LightScatteringSkyParams, AtmosphereTopHeight) == 136, "sky params layout");
static_assert(offsetof(LightScatteringSkyParams, ParticleScaleHeights) == 144, "sky params layout");
static_assert(offsetof(LightScatteringSkyParams, InitialSampleStep) == 152, "sky params layout");
#endif
#endif
