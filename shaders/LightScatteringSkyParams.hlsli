#ifndef LIGHT_SCATTERING_SKY_PARAMS_HLSLI
#define LIGHT_SCATTERING_SKY_PARAMS_HLSLI
// "LightScatteringSkyParams": the atmosphere's per-metre coefficients and the phase-function terms
// (register b2 of "cbLightScatteringContainer"), written once by the sky. Every byte not written is 0.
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
    float3 SkyParamsPadding7;
};

#ifdef __cplusplus
static_assert(sizeof(LightScatteringSkyParams) == 144, "LightScatteringSkyParams is 144 bytes");
static_assert(offsetof(LightScatteringSkyParams, MieScattering) == 16, "sky params layout");
static_assert(offsetof(LightScatteringSkyParams, RayleighExtinction) == 32, "sky params layout");
static_assert(offsetof(LightScatteringSkyParams, MieExtinction) == 48, "sky params layout");
static_assert(offsetof(LightScatteringSkyParams, PhaseTerms) == 64, "sky params layout");
static_assert(offsetof(LightScatteringSkyParams, AngularMieScattering) == 80, "sky params layout");
static_assert(offsetof(LightScatteringSkyParams, AngularRayleighScattering) == 96, "sky params layout");
static_assert(offsetof(LightScatteringSkyParams, TotalExtinction) == 112, "sky params layout");
static_assert(offsetof(LightScatteringSkyParams, PhaseFunctionG) == 128, "sky params layout");
#endif
#endif
