// Composites a planar reflection: the mirrored scene (t0, alpha 0 where nothing was drawn) over
// the image, as much as the surface drawn into the reflection target (t1, alpha its reflectivity,
// 0 off the surfaces) reflects. Both are read texel for texel with the point sampler.

Texture2D Reflection : register(t0);
Texture2D Surface : register(t1);
SamplerState PointSampler : register(s0);

float4 main(float4 position : SV_Position, float2 texCoord : TEXCOORD0) : SV_Target
{
    float4 reflected = Reflection.Sample(PointSampler, texCoord);
    float reflectivity = Surface.Sample(PointSampler, texCoord).a;
    return float4(reflected.rgb, reflected.a * reflectivity);
}
