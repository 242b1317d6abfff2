#ifndef LIGHT_SCATTERING_LIGHT_ATTRB_HLSLI
#define LIGHT_SCATTERING_LIGHT_ATTRB_HLSLI
// "LightScatteringLightAttrb" (register b4 of "cbLightScatteringContainer", 1024 bytes): the sun's
// light-attribute block as the cascaded light fills it, copied unchanged every eye. Matrices are
// stored transposed: read column-major they take row vectors.
#include "Interop.hlsli"

SHADER_STRUCT(ScatteringCascade)
{
    float4 ScatteringCascadeScale;   // orthographic scale (sx, sy, sz, 0) in light space
    float4 ScatteringCascadeBias;    // (tx, ty, tz, 0)
    float4 ScatteringCascadeRange;   // (start, end) view depth
};

SHADER_CONSTANT_BUFFER(LightScatteringLightAttribs, LightScatteringLightAttrb, 4)
{
    float4x4 ScatteringLightOrientation;   // rows r, u, f: world to light space
    float4 DirectionToLight;
    float4 LightScreenPosition;            // x/w, y/w, z/w, w
    float4 ScatteringLightColour;
    float4x4 ScatteringShadowMatrices[8];  // world to shadow-map uv and depth per cascade
    ScatteringCascade ScatteringCascades[8];
    int LightOnScreen;
    float3 LightAttribsPadding;
};

#ifdef __cplusplus
static_assert(sizeof(LightScatteringLightAttribs) == 1024, "LightScatteringLightAttrb is 1024 bytes");
static_assert(offsetof(LightScatteringLightAttribs, DirectionToLight) == 64, "light block layout");
static_assert(offsetof(LightScatteringLightAttribs, LightScreenPosition) == 80, "light block layout");
static_assert(offsetof(LightScatteringLightAttribs, ScatteringLightColour) == 96, "light block layout");
static_assert(offsetof(LightScatteringLightAttribs, ScatteringShadowMatrices) == 112, "light block layout");
static_assert(offsetof(LightScatteringLightAttribs, ScatteringCascades) == 624, "light block layout");
static_assert(offsetof(LightScatteringLightAttribs, LightOnScreen) == 1008, "light block layout");
#endif
#endif
