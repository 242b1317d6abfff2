// GUI elements: the element's texture tinted by its colour and faded by its alpha.

#include "GUIElementBuffer.hlsli"

Texture2D ElementTexture : register(t0);
SamplerState ElementSampler : register(s0);

float4 main(float4 position : SV_Position, float2 texCoord : TEXCOORD0) : SV_Target
{
    float4 texel = ElementTexture.Sample(ElementSampler, texCoord);
    return float4(texel.rgb * ElementColor.rgb, texel.a * ElementColor.a * ElementAlpha);
}
