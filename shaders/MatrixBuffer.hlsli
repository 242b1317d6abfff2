// "GOMatrixBuffer" (GOMatrixBuffer.hlsli) and what the shaders derive from it.

#include "GOMatrixBuffer.hlsli"

// Direction towards the light; straight down-light from above when no light is set. The rows
// r, u, f arrive as columns (the engine stores this matrix untransposed), so f is the third column.
float3 DirectionToLight()
{
    float3 travel = float3(LightOrientation._m02, LightOrientation._m12, LightOrientation._m22);
    return dot(travel, travel) > 0.0f ? -normalize(travel) : normalize(float3(0.3f, 1.0f, -0.4f));
}
