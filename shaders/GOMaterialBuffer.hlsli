#ifndef GO_MATERIAL_BUFFER_HLSLI
#define GO_MATERIAL_BUFFER_HLSLI
// "GOMaterialBuffer": the material's three shading constants.
#include "Interop.hlsli"

SHADER_CONSTANT_BUFFER(MaterialConstantsBuffer, GOMaterialBuffer, 2)
{
    float3 Shading;   // diffuse weight, ambient weight, specular power
    float MaterialPadding;   // never written
};

#ifdef __cplusplus
static_assert(sizeof(MaterialConstantsBuffer) == 16, "GOMaterialBuffer is 16 bytes");
#endif
#endif
