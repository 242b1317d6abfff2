#pragma once
// The light-scattering parameter record the Firmament fills from the configuration, and the two
// scattering constant buffers it writes itself.

#include <cstddef>
#include <cstdint>

#include "platform/math/XMath.h"

struct ScatteringParameters
{
    int32_t cascadeCount = 0;
    int32_t epipolarSliceCount = 0;
    int32_t maxSamplesInSlice = 0;
    int32_t initialSampleStepInSlice = 0;
    int32_t minMaxShadowMapResolution = 0;
    int32_t shadowMapResolution = 0;
    bool correctScatteringAtDepthBreaks = false;
    bool use1DMinMaxShadowMap = false;
    float epipoleSamplingDensityFactor = 0.0f;
    float exposure = 0.0f;
    float refinementThreshold = 0.0f;
    float aerosolDensityScale = 0.0f;
    float aerosolAbsorptionScale = 0.0f;
    float phaseFunctionG = 0.0f;
    float scatteringScale = 0.0f;
    float shadowMapResolutionFloat = 0.0f;
    int32_t firstCascadeToRayMarch = 0;
    bool minMaxFlag = true;
    float heightOfAtmosphere = 0.0f;
    float earthRadius = 0.0f;
};

// "LightScatteringEffectParams" (register b0 of the scattering passes), written per eye.
struct alignas(16) LightScatteringEffectParams
{
    float screenWidth;
    float screenHeight;
    float padding0[2];
    float inverseShadowMapResolution[2];
    float padding1[2];
    float refinementThreshold;
    float firstCascadeToRayMarch;
    float exposure;
    float cascadeCount;
    uint32_t maxSamplesInSlice;
    int32_t epipoleSamplingDensityFactor;
    uint32_t shadowMapResolution;
    uint32_t minMaxShadowMapResolution;
    uint32_t skyVisible;
    uint32_t correctScatteringAtDepthBreaks;
    uint32_t padding2[2];
};
static_assert(sizeof(LightScatteringEffectParams) == 80, "LightScatteringEffectParams is 80 bytes");
static_assert(offsetof(LightScatteringEffectParams, inverseShadowMapResolution) == 16, "effect params layout");
static_assert(offsetof(LightScatteringEffectParams, refinementThreshold) == 32, "effect params layout");
static_assert(offsetof(LightScatteringEffectParams, maxSamplesInSlice) == 48, "effect params layout");
static_assert(offsetof(LightScatteringEffectParams, skyVisible) == 64, "effect params layout");
static_assert(offsetof(LightScatteringEffectParams, correctScatteringAtDepthBreaks) == 68, "effect params layout");

// "LightScatteringSkyParams" (register b2), per-metre coefficients written once.
struct alignas(16) LightScatteringSkyParams
{
    DirectX::XMFLOAT3 rayleighScattering;
    float padding0;
    DirectX::XMFLOAT3 mieScattering;
    float padding1;
    DirectX::XMFLOAT3 rayleighExtinction;
    float padding2;
    DirectX::XMFLOAT3 mieExtinction;
    float padding3;
    DirectX::XMFLOAT4 phaseTerms;   // 3 (1 - g^2) / (2 (2 + g^2)), 1 + g^2, -2 g, 1
    DirectX::XMFLOAT3 angularMieScattering;
    float padding4;
    DirectX::XMFLOAT3 angularRayleighScattering;
    float padding5;
    DirectX::XMFLOAT3 totalExtinction;
    float padding6;
    float g;
    float padding7[3];
};
static_assert(sizeof(LightScatteringSkyParams) == 144, "LightScatteringSkyParams is 144 bytes");
static_assert(offsetof(LightScatteringSkyParams, phaseTerms) == 64, "sky params layout");
static_assert(offsetof(LightScatteringSkyParams, angularMieScattering) == 80, "sky params layout");
static_assert(offsetof(LightScatteringSkyParams, totalExtinction) == 112, "sky params layout");
static_assert(offsetof(LightScatteringSkyParams, g) == 128, "sky params layout");

constexpr uint32_t kLightScatteringMiscDynamicBytes = 32;
constexpr uint32_t kLightScatteringLightAttributeBytes = 1024;
