#ifndef POST_PROCESSING_LENS_FLARE_HLSLI
#define POST_PROCESSING_LENS_FLARE_HLSLI
// "PostProcessingLensFlare": settings of the screen-space lens flares, rewritten every frame. The HDR
// blur's "HDRBlurConfig" has the same layout (only BlurSize is set there).
#include "Interop.hlsli"

SHADER_CONSTANT_BUFFER(LensFlareConstants, PostProcessingLensFlare, 0)
{
    float3 FeatureThreshold;
    int GhostSamples;
    float3 FeatureColorScale;
    float GhostDispersal;
    float3 ChromaDistortion;
    float GhostFallofPowerWeight;
    float HaloWidth;
    float HaloFallofPowerWeight;
    int BlurSize;                 // texels to either side of the separable blur
    float FlareDirtSplit;
    float FlareDirtIntensity;
    float OrigDirtIntensity;
    float OrigDirtContributionThreshold;
    float StarBurstIntensity;
    float4x4 StarburstMatrix;     // turns texture coordinates about (0.5, 0.5); stored transposed
};

#ifdef __cplusplus
static_assert(sizeof(LensFlareConstants) == 144, "PostProcessingLensFlare is 144 bytes");
static_assert(offsetof(LensFlareConstants, GhostSamples) == 12, "PostProcessingLensFlare layout");
static_assert(offsetof(LensFlareConstants, FeatureColorScale) == 16, "PostProcessingLensFlare layout");
static_assert(offsetof(LensFlareConstants, GhostDispersal) == 28, "PostProcessingLensFlare layout");
static_assert(offsetof(LensFlareConstants, ChromaDistortion) == 32, "PostProcessingLensFlare layout");
static_assert(offsetof(LensFlareConstants, GhostFallofPowerWeight) == 44, "PostProcessingLensFlare layout");
static_assert(offsetof(LensFlareConstants, HaloWidth) == 48, "PostProcessingLensFlare layout");
static_assert(offsetof(LensFlareConstants, HaloFallofPowerWeight) == 52, "PostProcessingLensFlare layout");
static_assert(offsetof(LensFlareConstants, BlurSize) == 56, "PostProcessingLensFlare layout");
static_assert(offsetof(LensFlareConstants, FlareDirtSplit) == 60, "PostProcessingLensFlare layout");
static_assert(offsetof(LensFlareConstants, FlareDirtIntensity) == 64, "PostProcessingLensFlare layout");
static_assert(offsetof(LensFlareConstants, OrigDirtIntensity) == 68, "PostProcessingLensFlare layout");
static_assert(offsetof(LensFlareConstants, OrigDirtContributionThreshold) == 72, "PostProcessingLensFlare layout");
static_assert(offsetof(LensFlareConstants, StarBurstIntensity) == 76, "PostProcessingLensFlare layout");
static_assert(offsetof(LensFlareConstants, StarburstMatrix) == 80, "PostProcessingLensFlare layout");
#endif
#endif
