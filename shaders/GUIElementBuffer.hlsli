#ifndef GUI_ELEMENT_BUFFER_HLSLI
#define GUI_ELEMENT_BUFFER_HLSLI
// "GUIElementBuffer": the placement of one GUI element, written before its quad is drawn.
// Position: the quad's centre as fractions of the target, x from the left, y from the bottom.
// Size: pixels, already multiplied by the layer scale.
#include "Interop.hlsli"

SHADER_CONSTANT_BUFFER(GUIElementConstants, GUIElementBuffer, 0)
{
    float2 TargetSize;   // the camera target's width and height, pixels
    float2 ElementPosition;
    float2 ElementSize;
    int ElementFlags;   // always 0
    float ElementAlpha;
    float4 ElementColor;
    float ElementOne;   // always 1
    float3 ElementPadding;
};

#ifdef __cplusplus
static_assert(sizeof(GUIElementConstants) == 64, "GUIElementBuffer is 64 bytes");
static_assert(offsetof(GUIElementConstants, ElementPosition) == 8, "GUIElementBuffer layout");
static_assert(offsetof(GUIElementConstants, ElementSize) == 16, "GUIElementBuffer layout");
static_assert(offsetof(GUIElementConstants, ElementFlags) == 24, "GUIElementBuffer layout");
static_assert(offsetof(GUIElementConstants, ElementAlpha) == 28, "GUIElementBuffer layout");
static_assert(offsetof(GUIElementConstants, ElementColor) == 32, "GUIElementBuffer layout");
static_assert(offsetof(GUIElementConstants, ElementOne) == 48, "GUIElementBuffer layout");
#endif
#endif
