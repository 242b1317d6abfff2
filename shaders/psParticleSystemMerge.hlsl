// Composites the accumulated particles over the camera image: average colour, covered by 1 - revealage.

Texture2D Accumulation : register(t0);
Texture2D Revealage : register(t1);
SamplerState MergeSampler : register(s0);

float4 main(float4 position : SV_Position, float2 texCoord : TEXCOORD0) : SV_Target
{
    float4 accumulated = Accumulation.Sample(MergeSampler, texCoord);
    float revealage = Revealage.Sample(MergeSampler, texCoord).r;
    float3 average = accumulated.rgb / max(accumulated.a, 1e-5f);
    return float4(average, 1.0f - revealage);
}
