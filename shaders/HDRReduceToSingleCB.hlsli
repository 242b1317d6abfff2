#ifndef HDR_REDUCE_TO_SINGLE_CB_HLSLI
#define HDR_REDUCE_TO_SINGLE_CB_HLSLI
// "HDRReduceToSingleCB" + N: constants of one further reduction pass, which turns N values into
// ceil(N / 128) sums.
#include "Interop.hlsli"

SHADER_CONSTANT_BUFFER(HDRReduceToSingleConstants, HDRReduceToSingleCB, 0)
{
    uint ReduceInputCount;    // N
    uint ReduceGroupCount;    // c, the thread groups and values written
    float2 ReducePadding;     // 0
};

#ifdef __cplusplus
static_assert(sizeof(HDRReduceToSingleConstants) == 16, "HDRReduceToSingleCB is 16 bytes");
static_assert(offsetof(HDRReduceToSingleConstants, ReduceGroupCount) == 4, "HDRReduceToSingleCB layout");
#endif
#endif
