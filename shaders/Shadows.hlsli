// Cascaded shadows of lit surfaces: the light's shadow-map array (or the blank "FullLightMap") in
// pixel slot t1. The depth is read through the plain sampler in s1 and compared here: through
// the 16-bit colour view of the depth array, SampleCmp with the comparison sampler in s2 did not
// compare under Wine (everything came out lit). Depth is reversed: nearer the light is greater,
// so a surface is lit where its depth is greater than the stored one, and a map cleared to 0
// shadows nothing.
#include "GOSunLightBuffer.hlsli"

Texture2DArray ShadowMap : register(t1);
SamplerState ShadowPoint : register(s1);
SamplerComparisonState ShadowComparison : register(s2);

// The surface is moved this many shadow texels along its normal before the look-up, and its depth
// towards the light by this many world units (at least two 16-bit depth steps), so that a caster
// does not shadow itself.
static const float kNormalOffsetTexels = 1.5f;
static const float kDepthBiasWorld = 0.05f;
static const float kMinimumDepthBias = 2.0f / 65535.0f;

static const int kMaxCascades = 8;

// 1 where the light reaches the point, 0 where a caster hides it; the first (finest) cascade whose
// box holds the point decides. Points outside every box are lit. Every cascade is tested with the
// same straight-line code (the software rasteriser runs a dynamic loop over the constant-buffer
// array many times slower), and the one map read follows the choice.
float ShadowFactor(float3 worldPosition, float3 worldNormal)
{
    int count = (int)CascadeCount;
    if (count <= 0 || count > kMaxCascades)
        return 1.0f;
    uint width, height, slices;
    ShadowMap.GetDimensions(width, height, slices);
    if (width == 0)
        return 1.0f;
    // LightOrientation holds the rows r, u, f; read column-major it takes world points to light space.
    float3 lightPosition = mul(float4(worldPosition, 1.0f), LightOrientation).xyz;
    float3 lightNormal = mul(float4(worldNormal, 0.0f), LightOrientation).xyz;
    float offsetTexels = kNormalOffsetTexels * 2.0f / (float)width;
    bool found = false;
    float cascade = 0.0f;
    float3 p = 0.0f;
    float bias = 0.0f;
    [unroll]
    for (int i = 0; i < kMaxCascades; ++i)
    {
        float3 scale = Cascades[i].Scale.xyz;
        float3 q = (lightPosition + lightNormal * (offsetTexels / max(scale.x, 1e-30f))) * scale + Cascades[i].Bias.xyz;
        bool inside = !found && i < count && scale.x > 0.0f && scale.y > 0.0f && abs(q.x) <= 1.0f &&
                      abs(q.y) <= 1.0f && q.z >= 0.0f && q.z <= 1.0f;
        p = inside ? q : p;
        bias = inside ? max(kMinimumDepthBias, kDepthBiasWorld * abs(scale.z)) : bias;
        cascade = inside ? (float)i : cascade;
        found = found || inside;
    }
    if (!found)
        return 1.0f;
    float2 uv = float2(p.x * 0.5f + 0.5f, 0.5f - p.y * 0.5f);
    float stored = ShadowMap.SampleLevel(ShadowPoint, float3(uv, cascade), 0.0f).r;
    return (p.z + bias > stored) ? 1.0f : 0.0f;
}
