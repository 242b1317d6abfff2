// Bright features of the scene copy: what lies above the threshold, scaled.
#include "PostProcessingLensFlare.hlsli"

Texture2D SceneCopy : register(t0);
SamplerState LinearClamp : register(s0);

float4 main(float4 position : SV_Position, float2 texCoord : TEXCOORD0) : SV_Target
{
    const float3 colour = SceneCopy.Sample(LinearClamp, texCoord).rgb;
    return float4(max(colour - FeatureThreshold, 0.0f) * FeatureColorScale, 1.0f);
}
