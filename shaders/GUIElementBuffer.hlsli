// "GUIElementBuffer": the placement of one GUI element (GUIElementConstants on the C++ side).
// Position: the quad's centre as fractions of the target, x from the left, y from the bottom.
// Size: pixels, already multiplied by the layer scale.

cbuffer GUIElementBuffer : register(b0)
{
    float2 TargetSize;
    float2 ElementPosition;
    float2 ElementSize;
    int ElementFlags;
    float ElementAlpha;
    float4 ElementColor;
    float ElementOne;
};
