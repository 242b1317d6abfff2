#pragma once
// The light-scattering parameter record the Firmament fills from the configuration, and the two
// scattering constant buffers it writes itself (their layouts are shared with the shaders).

#include <cstddef>
#include <cstdint>

#include "platform/math/XMath.h"
#include "scene/LightAttributes.h"
#include "shaders/LightScatteringEffectParams.hlsli"
#include "shaders/LightScatteringLightAttrb.hlsli"
#include "shaders/LightScatteringSkyParams.hlsli"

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
    // "ALS.ParticleScale": the Rayleigh and Mie scale heights in metres.
    DirectX::XMFLOAT2 particleScaleHeights{0.0f, 0.0f};
};

constexpr uint32_t kLightScatteringMiscDynamicBytes = 32;
static_assert(sizeof(LightAttributes) == 1024, "LightScatteringLightAttrb is the 1024-byte light block");
static_assert(sizeof(LightScatteringLightAttribs) == sizeof(LightAttributes) &&
                  offsetof(LightScatteringLightAttribs, ScatteringCascades) == offsetof(LightAttributes, cascades) &&
                  offsetof(LightScatteringLightAttribs, LightOnScreen) == offsetof(LightAttributes, onScreen),
              "the shaders read the light block as the light writes it");
