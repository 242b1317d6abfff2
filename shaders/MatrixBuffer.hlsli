// "GOMatrixBuffer": camera (or shadow cascade) matrices, register 0 of every container that holds it.
// Matrices are written transposed by the engine, so the default column-major packing reads them as
// the engine's row-vector matrices.

cbuffer GOMatrixBuffer : register(b0)
{
    float4x4 ViewProjection;
    float4x4 InverseViewProjection;
    float4x4 View;
    float4x4 Projection;
    float4x4 LightOrientation;          // rows r, u, f: f is the direction the light travels
    float4x4 InverseRotationViewProjection;
    float3 CameraPosition;
    float3 CameraRight;
    float3 CameraUp;
};

// Direction towards the light; straight down-light from above when no light is set. The rows
// r, u, f arrive as columns (the engine stores this matrix untransposed), so f is the third column.
float3 DirectionToLight()
{
    float3 travel = float3(LightOrientation._m02, LightOrientation._m12, LightOrientation._m22);
    return dot(travel, travel) > 0.0f ? -normalize(travel) : normalize(float3(0.3f, 1.0f, -0.4f));
}
