// The sun's and the moon's quads, added to the sky: the texture weighted by its alpha, times the
// object colour (black adds nothing).
#include "Common.hlsli"

Texture2D QuadTexture : register(t0);
SamplerState QuadSampler : register(s0);

struct SkyQuadVertex
{
    float4 Position : SV_Position;
    float2 TexCoord : TEXCOORD0;
    nointerpolation float4 Colour : COLOR0;   // the object colour, flat
};

float4 main(SkyQuadVertex input) : SV_Target
{
    float4 texel = QuadTexture.Sample(QuadSampler, input.TexCoord);
    return float4(texel.rgb * texel.a * input.Colour.rgb, 0.0f);
}
