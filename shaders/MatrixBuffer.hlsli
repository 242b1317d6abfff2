// "GOMatrixBuffer" (GOMatrixBuffer.hlsli) and what the shaders derive from it.

#include "GOMatrixBuffer.hlsli"

// Direction towards the light; straight down-light from above when no light is set.
float3 DirectionToLight()
{
    float3 travel = LightOrientation[2].xyz;
    return dot(travel, travel) > 0.0f ? -normalize(travel) : normalize(float3(0.3f, 1.0f, -0.4f));
}
