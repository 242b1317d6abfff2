// Tone mapping with bloom onto the camera image. The scene copy (t0) is exposed so that its average
// luminance (the reduced sum in t2, element 0, times 1 / (W x H)) becomes middle grey when it is
// brighter than that; a darker scene keeps exposure 1, so that a night stays dark; the blurred
// low-resolution image (t1) adds bloom where its exposed colour goes above 1; the sum is compressed
// to 0..1 by the extended Reinhard curve with the white luminance of HDRFinalCB. A reduction that
// was never written (0) or is not a number leaves the exposure at 1.
#include "HDRFinalCB.hlsli"

Texture2D SceneCopy : register(t0);
Texture2D BloomImage : register(t1);
StructuredBuffer<float> ReducedLuminance : register(t2);
SamplerState LinearClamp : register(s0);

static const float kMiddleGrey = 0.18f;
static const float kBloomThreshold = 1.0f;
static const float kBloomStrength = 0.5f;

float4 main(float4 position : SV_Position, float2 texCoord : TEXCOORD0) : SV_Target
{
    const float average = ReducedLuminance[0] * InverseImageArea;
    const float exposure = average > kMiddleGrey ? kMiddleGrey / average : 1.0f;
    const float4 scene = SceneCopy.Load(int3(position.xy, 0));
    const float3 bloom = BloomImage.SampleLevel(LinearClamp, texCoord, 0.0f).rgb * exposure;
    const float3 colour = scene.rgb * exposure + max(bloom - kBloomThreshold, 0.0f) * kBloomStrength;
    const float white = max(WhiteLuminance, 1e-3f);
    return float4(colour * (1.0f + colour / (white * white)) / (1.0f + colour), scene.a);
}
