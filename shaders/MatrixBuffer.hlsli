// "GOMatrixBuffer": camera (or shadow cascade) matrices, register 0 of every container that holds it.
// Matrices are written transposed by the engine, so the default column-major packing reads them as
// the engine's row-vector matrices.

cbuffer GOMatrixBuffer : register(b0)
{
    float4x4 ViewProjection;
    float4x4 InverseViewProjection;
    float4x4 View;
    float4x4 Projection;
    float4x4 LightOrientation;          // engine rows r, u, f (untransposed: columns here)
    float4x4 InverseRotationViewProjection;
    float3 CameraPosition;
    float3 CameraRight;
    float3 CameraUp;
};

// Direction towards the light; straight down-light from above when no light is set.
float3 DirectionToLight()
{
    // The orientation is stored untransposed, so column-major packing turns the engine's row f
    // (the direction the light travels) into the third column here.
    float3 travel = float3(LightOrientation[0][2], LightOrientation[1][2], LightOrientation[2][2]);
    return dot(travel, travel) > 0.0f ? -normalize(travel) : normalize(float3(0.3f, 1.0f, -0.4f));
}
