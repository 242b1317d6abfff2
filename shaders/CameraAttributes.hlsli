#ifndef CAMERA_ATTRIBUTES_HLSLI
#define CAMERA_ATTRIBUTES_HLSLI
// "CameraAttributes": written by every camera's PreRender; the last camera to run defines it. V is the
// current eye's view, P the projection, Pr the reversed-depth projection; matrices are transposed.
#include "Interop.hlsli"

SHADER_CONSTANT_BUFFER(CameraAttributesBuffer, CameraAttributes, 1)
{
    float4x4 CameraInverseViewProjectionReversed;   // inverse(V * Pr)
    float4x4 CameraReversedProjection;              // Pr
    float4x4 CameraProjection;                      // P
    float4x4 CameraInverseViewProjection;           // inverse(V * P)
    float4 CameraWorldPosition;                     // x, y, z, 0
    float CameraFarPlane;                           // far * 0.999999
    float3 CameraAttributesPadding;
};

#ifdef __cplusplus
static_assert(sizeof(CameraAttributesBuffer) == 288, "CameraAttributes is 288 bytes");
static_assert(offsetof(CameraAttributesBuffer, CameraReversedProjection) == 64, "CameraAttributes layout");
static_assert(offsetof(CameraAttributesBuffer, CameraProjection) == 128, "CameraAttributes layout");
static_assert(offsetof(CameraAttributesBuffer, CameraInverseViewProjection) == 192, "CameraAttributes layout");
static_assert(offsetof(CameraAttributesBuffer, CameraWorldPosition) == 256, "CameraAttributes layout");
static_assert(offsetof(CameraAttributesBuffer, CameraFarPlane) == 272, "CameraAttributes layout");
#endif
#endif
