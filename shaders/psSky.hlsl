// The plain sky without atmospheric scattering: a gradient from horizon to zenith whose colours
// follow the sun's height, with a warm glow around the sun while it is near the horizon.
#include "SkyRay.hlsli"
#include "GOSunLightBuffer.hlsli"

static const float3 kDayZenith = float3(0.16f, 0.36f, 0.78f);
static const float3 kDayHorizon = float3(0.62f, 0.76f, 0.93f);
static const float3 kNightZenith = float3(0.004f, 0.006f, 0.016f);
static const float3 kNightHorizon = float3(0.018f, 0.024f, 0.05f);
static const float3 kDuskGlow = float3(1.0f, 0.42f, 0.12f);

float4 main(SkyVertex input) : SV_Target
{
    float3 ray = normalize(input.Ray);
    float3 toSun = dot(SunDirection, SunDirection) > 0.0f ? -normalize(SunDirection) : float3(0.0f, 1.0f, 0.0f);
    // 0 once the sun is 6 degrees below the horizon, 1 from 20 degrees above it.
    float daylight = smoothstep(-0.1f, 0.35f, toSun.y);
    float up = saturate(ray.y);
    float3 zenith = lerp(kNightZenith, kDayZenith, daylight);
    float3 horizon = lerp(kNightHorizon, kDayHorizon, daylight);
    float3 colour = lerp(horizon, zenith, sqrt(up));

    // Dusk and dawn: strongest with the sun on the horizon, toward the sun and low in the sky.
    float low = 1.0f - saturate(abs(toSun.y) * 4.0f);
    float2 sunward = normalize(toSun.xz + float2(1e-5f, 0.0f));
    float2 rayward = normalize(ray.xz + float2(1e-5f, 0.0f));
    float facing = pow(saturate(dot(sunward, rayward) * 0.5f + 0.5f), 3.0f);
    colour += kDuskGlow * low * facing * (1.0f - up) * 0.6f;
    return float4(colour, 1.0f);
}
