// A light sprite: the round sprite texture in the light's colour.
Texture2D SpriteTexture : register(t0);
SamplerState LinearClamp : register(s0);

float4 main(float4 position : SV_Position, float2 texCoord : TEXCOORD0, float3 colour : COLOR0) : SV_Target
{
    const float4 sprite = SpriteTexture.Sample(LinearClamp, texCoord);
    return float4(sprite.rgb * sprite.a * colour, 1.0f);
}
