#ifndef HDR_FINAL_CB_HLSLI
#define HDR_FINAL_CB_HLSLI
// "HDRFinalCB": constants of the tone-mapping pass, register 1 of "HDRBloomContainer" (register 0
// holds the light-scattering effect parameters).
#include "Interop.hlsli"

SHADER_CONSTANT_BUFFER(HDRFinalConstants, HDRFinalCB, 1)
{
    float InverseImageArea;   // 1 / (W x H): turns the reduced sum into the average luminance
    float WhiteLuminance;     // exposed luminance that maps to white
    float2 FinalPadding;      // 0
};

#ifdef __cplusplus
static_assert(sizeof(HDRFinalConstants) == 16, "HDRFinalCB is 16 bytes");
static_assert(offsetof(HDRFinalConstants, WhiteLuminance) == 4, "HDRFinalCB layout");
#endif
#endif
