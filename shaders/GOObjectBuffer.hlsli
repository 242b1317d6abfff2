#ifndef GO_OBJECT_BUFFER_HLSLI
#define GO_OBJECT_BUFFER_HLSLI
// "GOObjectBuffer": per-object constants uploaded before each draw.
#include "Interop.hlsli"

SHADER_CONSTANT_BUFFER(ObjectConstantsBuffer, GOObjectBuffer, 1)
{
    float4x4 World;              // world matrix, transposed for column-major shaders
    float4x4 InverseWorldRows;   // inverse world matrix, row after row, not transposed
    float4 ObjectColor;          // the material's colour, white without material
};

#ifdef __cplusplus
static_assert(sizeof(ObjectConstantsBuffer) == 144, "GOObjectBuffer is 144 bytes");
static_assert(offsetof(ObjectConstantsBuffer, InverseWorldRows) == 64, "GOObjectBuffer layout");
static_assert(offsetof(ObjectConstantsBuffer, ObjectColor) == 128, "GOObjectBuffer layout");
#endif
#endif
