// GUI elements: the element texture tinted by its colour and faded by its alpha. Elements without
// a texture (text labels) sample nothing and stay transparent; their text is drawn by Direct2D.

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

Texture2D ElementTexture : register(t0);
SamplerState ElementSampler : register(s0);

float4 main(float4 position : SV_Position, float2 texCoord : TEXCOORD0) : SV_Target
{
    float4 texel = ElementTexture.Sample(ElementSampler, texCoord);
    return float4(texel.rgb * ElementColor.rgb, texel.a * ElementColor.a * ElementAlpha);
}
