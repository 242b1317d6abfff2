// Copies the texture in slot 0 to the bound target, read with the sampler in slot 0.

Texture2D Source : register(t0);
SamplerState CopySampler : register(s0);

float4 main(float4 position : SV_Position, float2 texCoord : TEXCOORD0) : SV_Target
{
    return Source.Sample(CopySampler, texCoord);
}
