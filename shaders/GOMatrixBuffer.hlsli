#ifndef GO_MATRIX_BUFFER_HLSLI
#define GO_MATRIX_BUFFER_HLSLI
// "GOMatrixBuffer": the camera (or shadow cascade) matrices, register 0 of every container that holds
// it, written once per eye by the render-pass scheduler. All matrices but the light orientation are
// stored transposed, so the default column-major packing reads them as the engine's row-vector
// matrices.
#include "Interop.hlsli"

SHADER_CONSTANT_BUFFER(MatrixBuffer, GOMatrixBuffer, 0)
{
    float4x4 ViewProjection;
    float4x4 InverseViewProjection;
    float4x4 View;
    float4x4 Projection;
    float4x4 LightOrientation;   // rows r, u, f, not transposed: f is the direction the light travels
    float4x4 InverseRotationViewProjection;
    float3 CameraPosition;
    float MatrixPadding0;
    float3 CameraRight;
    float MatrixPadding1;
    float3 CameraUp;
    float MatrixPadding2;
};

#ifdef __cplusplus
static_assert(sizeof(MatrixBuffer) == 432, "GOMatrixBuffer is 432 bytes");
static_assert(offsetof(MatrixBuffer, LightOrientation) == 256, "GOMatrixBuffer layout");
static_assert(offsetof(MatrixBuffer, InverseRotationViewProjection) == 320, "GOMatrixBuffer layout");
static_assert(offsetof(MatrixBuffer, CameraPosition) == 384, "GOMatrixBuffer layout");
static_assert(offsetof(MatrixBuffer, CameraRight) == 400, "GOMatrixBuffer layout");
static_assert(offsetof(MatrixBuffer, CameraUp) == 416, "GOMatrixBuffer layout");
#endif
#endif
