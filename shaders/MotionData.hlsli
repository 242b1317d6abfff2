#ifndef MOTION_DATA_HLSLI
#define MOTION_DATA_HLSLI
// "MotionData": the motion blur's matrices, written before every eye is rendered. Matrices are
// view x projection (standard depth) in row-vector order, stored transposed.
#include "Interop.hlsli"

SHADER_CONSTANT_BUFFER(MotionBlurConstants, MotionData, 0)
{
    float4x4 CurrentInverseViewProjection;   // inverse(V P) of the eye being rendered
    float4x4 PreviousViewProjection;         // V P of the previous eye render
    float MotionFramesPerSecond;             // as measured by the clock; 0 until it is known
    float3 MotionPadding;                    // not written
};

#ifdef __cplusplus
static_assert(sizeof(MotionBlurConstants) == 144, "MotionData is 144 bytes");
static_assert(offsetof(MotionBlurConstants, PreviousViewProjection) == 64, "MotionData layout");
static_assert(offsetof(MotionBlurConstants, MotionFramesPerSecond) == 128, "MotionData layout");
#endif
#endif
