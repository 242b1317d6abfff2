// GUI elements: the unit quad (corners at -1 and 1) scaled to the element's size in pixels and
// moved to its centre on the layer target.

#include "GUIElementBuffer.hlsli"

struct GUIVertex
{
    float4 Position : SV_Position;
    float2 TexCoord : TEXCOORD0;
};

GUIVertex main(float3 position : POSITION, float3 normal : NORMAL, float2 texCoord : TEXCOORD0,
               float3 tangent : TANGENT, float3 bitangent : BINORMAL)
{
    // Clip space spans 2 units per target size: a half-size of s/2 pixels is s / target units.
    float2 halfExtent = ElementSize / max(TargetSize, float2(1.0f, 1.0f));
    float2 centre = ElementPosition * 2.0f - 1.0f;
    GUIVertex output;
    output.Position = float4(centre + position.xy * halfExtent, 0.0f, 1.0f);
    output.TexCoord = texCoord;
    return output;
}
