// Debug primitives (collider shapes): positions only, drawn unlit in the object colour.
#include "Common.hlsli"

float4 main(MeshVertex input) : SV_Position
{
    return mul(mul(float4(input.Position, 1.0f), World), ViewProjection);
}
