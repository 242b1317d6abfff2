// Weighted blended order-independent transparency: target 0 accumulates weighted colour and alpha
// (added), target 1 the product of (1 - alpha) (revealage, multiplied in by the blend state). The
// input is the particle vertex of vsParticleSystemRender, one register per member in that order.

Texture2D Sprite : register(t1);
SamplerState SpriteSampler : register(s0);

struct Targets
{
    float4 Accumulation : SV_Target0;
    float4 Revealage : SV_Target1;
};

Targets main(float4 position : SV_Position, float3 texCoordDepth : TEXCOORD0, float4 color : COLOR0)
{
    float4 texel = Sprite.Sample(SpriteSampler, texCoordDepth.xy) * color;
    float alpha = saturate(texel.a);
    // Nearer particles weigh more; the depth is in world units.
    float weight = alpha * clamp(0.03f / (1e-5f + pow(texCoordDepth.z / 200.0f, 4.0f)), 1e-2f, 3e3f);
    Targets output;
    output.Accumulation = float4(texel.rgb * alpha * weight, alpha * weight);
    output.Revealage = float4(alpha, alpha, alpha, alpha);
    return output;
}
