// GUI elements: the unit quad (-1..1) placed as a rectangle of the layer target. The position is a
// fraction of the target from its top-left corner, the size is in pixels; a size of 0 or less
// reaches to the target's edge.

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

struct GUIVertex
{
    float4 Position : SV_Position;
    float2 TexCoord : TEXCOORD0;
};

GUIVertex main(float3 position : POSITION, float3 normal : NORMAL, float2 texCoord : TEXCOORD0,
               float3 tangent : TANGENT, float3 bitangent : BINORMAL)
{
    float2 size = ElementSize / max(TargetSize, float2(1.0f, 1.0f));
    size.x = ElementSize.x > 0.0f ? size.x : 1.0f - ElementPosition.x;
    size.y = ElementSize.y > 0.0f ? size.y : 1.0f - ElementPosition.y;
    float2 corner = ElementPosition + texCoord * size;
    GUIVertex output;
    output.Position = float4(corner.x * 2.0f - 1.0f, 1.0f - corner.y * 2.0f, 0.0f, 1.0f);
    output.TexCoord = texCoord;
    return output;
}
