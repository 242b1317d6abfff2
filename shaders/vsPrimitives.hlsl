// Debug primitives (collider shapes): positions only, drawn unlit in the object colour.
#include "Common.hlsli"

// The colour travels as a flat attribute, so the pixel stage does not read the per-object buffer.
struct PrimitiveVertex
{
    float4 Position : SV_Position;
    nointerpolation float4 Colour : COLOR0;
};

PrimitiveVertex main(MeshVertex input)
{
    PrimitiveVertex output;
    output.Position = mul(mul(float4(input.Position, 1.0f), World), ViewProjection);
    output.Colour = ObjectColor;
    return output;
}
