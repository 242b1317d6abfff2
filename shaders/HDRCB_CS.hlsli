#ifndef HDR_CB_CS_HLSLI
#define HDR_CB_CS_HLSLI
// "HDRCB_CS": constants of the first luminance-reduction pass, written once when the chain is built.
#include "Interop.hlsli"

SHADER_CONSTANT_BUFFER(HDRReductionConstants, HDRCB_CS, 0)
{
    uint ReductionGroupsX;   // thread groups in x (gx); the output is gx values per row of groups
    uint ReductionGroupsY;   // thread groups in y (gy)
    uint ReductionImageWidth;
    uint ReductionImageHeight;
};

#ifdef __cplusplus
static_assert(sizeof(HDRReductionConstants) == 16, "HDRCB_CS is 16 bytes");
static_assert(offsetof(HDRReductionConstants, ReductionImageWidth) == 8, "HDRCB_CS layout");
static_assert(offsetof(HDRReductionConstants, ReductionImageHeight) == 12, "HDRCB_CS layout");
#endif
#endif
