// The blurred flares over the scene copy: a share (FlareDirtSplit) of the flare light goes straight
// through, the rest is modulated by the lens dirt and the turning starburst; bright parts of the
// scene itself light up the dirt as well. Both samplers stop at the top level (largest LOD 0), so
// the textures are read there directly.
#include "PostProcessingLensFlare.hlsli"

Texture2D Flares : register(t0);
Texture2D LensDirt : register(t1);
Texture2D Starburst : register(t2);
Texture2D SceneCopy : register(t3);
SamplerState LinearClamp : register(s0);
SamplerState LinearWrap : register(s1);

float4 main(float4 position : SV_Position, float2 texCoord : TEXCOORD0) : SV_Target
{
    const float4 scene = SceneCopy.Load(int3(position.xy, 0));
    const float3 dirt = LensDirt.SampleLevel(LinearWrap, texCoord, 0.0f).rgb;
    const float2 starCoord = mul(float4(texCoord, 1.0f, 0.0f), StarburstMatrix).xy;
    const float3 starburst = Starburst.SampleLevel(LinearClamp, starCoord, 0.0f).rgb;
    const float3 flares = Flares.SampleLevel(LinearClamp, texCoord, 0.0f).rgb;
    const float3 lens = dirt * FlareDirtIntensity + starburst * StarBurstIntensity;
    const float3 flareLight = flares * (FlareDirtSplit + (1.0f - FlareDirtSplit) * lens);
    const float3 sceneDirt = max(scene.rgb - OrigDirtContributionThreshold, 0.0f) * dirt * OrigDirtIntensity;
    return float4(scene.rgb + flareLight + sceneDirt, scene.a);
}
