#ifndef LIGHT_SCATTERING_MARCH_HLSLI
#define LIGHT_SCATTERING_MARCH_HLSLI
// Single scattering of sunlight along a view ray: at each step the light reaching the point (the
// optical-depth table towards the sun, and optionally the sun's shadow map) scattered towards the
// camera and dimmed by the particles between the point and the camera.
#include "LightScatteringCommon.hlsli"

Texture2DArray<float> ScatteringShadowMap : register(t3);
Texture2D<float2> OccludedNetDensity : register(t5);

static const uint kSkySteps = 16;
// The coarse pass only decides where to refine and gives the extinction: fewer steps serve.
static const uint kCoarseSteps = 4;
static const uint kShadowedSteps = 48;
// Shadow-map depth units a point is moved towards the light (two 16-bit steps).
static const float kShadowBias = 2.0 / 65535.0;

// 1 where the sun reaches the point, 0 where the first ray-marched cascade (or a later one holding
// the point) puts it in shadow; points outside every cascade are lit.
float SunVisibility(float3 position)
{
    int count = min((int)ScatteringCascadeCount, 8);
    uint width, height, slices;
    ScatteringShadowMap.GetDimensions(width, height, slices);
    if (width == 0)
        return 1.0;
    float3 lightPosition = mul(float4(position, 1.0), ScatteringLightOrientation).xyz;
    [loop]
    for (int i = (int)FirstCascadeToRayMarch; i < count; ++i)
    {
        float3 p = lightPosition * ScatteringCascades[i].ScatteringCascadeScale.xyz +
                   ScatteringCascades[i].ScatteringCascadeBias.xyz;
        if (abs(p.x) > 1.0 || abs(p.y) > 1.0 || p.z < 0.0 || p.z > 1.0)
            continue;
        float2 uv = float2(p.x * 0.5 + 0.5, 0.5 - p.y * 0.5);
        int3 texel = int3(min(uv * float2(width, height), float2(width - 1, height - 1)), i);
        float stored = ScatteringShadowMap.Load(int4(texel, 0));
        return (p.z + kShadowBias >= stored) ? 1.0 : 0.0;
    }
    return 1.0;
}

struct ScatteringResult
{
    float3 Inscattering;
    float3 Extinction;
};

// The angular scattering of both particle kinds towards the camera along one view ray, per amount
// of each (x: Rayleigh, y: Mie): the same for every step of the ray.
struct RayPhase
{
    float3 Rayleigh;
    float3 Mie;
};

RayPhase PhaseAlong(float3 direction)
{
    float cosTheta = dot(direction, DirectionToLight.xyz);
    float rayleigh = 1.0 + cosTheta * cosTheta;
    RayPhase phase;
    phase.Rayleigh = AngularRayleighScattering.rgb * rayleigh;
    phase.Mie = AngularMieScattering.rgb * (PhaseTerms.x * rayleigh *
                                            pow(max(PhaseTerms.y + PhaseTerms.z * cosTheta, 1e-4), -1.5));
    return phase;
}

// The particles between a point and the top of the atmosphere towards the sun (the optical-depth
// table; blocked by the earth when the sun is below the point's horizon).
float2 SunAmountAt(float3 position)
{
    float3 centred = position + float3(0.0, EarthRadius, 0.0);
    float radius = length(centred);
    float cosSun = dot(centred, DirectionToLight.xyz) / radius;
    return OccludedNetDensity.SampleLevel(LinearClamp, OpticalDepthUv(radius - EarthRadius, cosSun), 0);
}

// Adds the scattering of a step of the given length around a point, with sunAmount particles
// between the point and the sun and the light reaching the point scaled by visibility.
void AddStep(float3 position, float stepLength, float2 sunAmount, RayPhase phase, float visibility,
             inout float2 viewAmount, inout float3 inscattering)
{
    float2 amount = DensityAt(HeightOf(position)) * stepLength;
    float3 transmittance = Extinction(viewAmount + 0.5 * amount + sunAmount);
    inscattering += (phase.Rayleigh * amount.x + phase.Mie * amount.y) * (transmittance * visibility);
    viewAmount += amount;
}

// Adds the scattering of [t0, t1] along the ray, taken at its middle, with the light reaching the
// point scaled by visibility.
void MarchStep(float3 origin, float3 direction, float t0, float t1, RayPhase phase, float visibility,
               inout float2 viewAmount, inout float3 inscattering)
{
    float3 p = origin + direction * (0.5 * (t0 + t1));
    AddStep(p, t1 - t0, SunAmountAt(p), phase, visibility, viewAmount, inscattering);
}

// Adds the unshadowed scattering of [from, to] along the ray in a fixed number of steps, spaced by
// the square of the step index (which puts more of them near the start, where the air is densest).
// The steps are unrolled: the software rasteriser runs a dynamic loop of this body several times
// slower.
void MarchSegment(float3 origin, float3 direction, float from, float to, uint steps, inout float2 viewAmount,
                  inout float3 inscattering)
{
    RayPhase phase = PhaseAlong(direction);
    [unroll]
    for (uint i = 0; i < steps; ++i)
    {
        float a = (float)i / steps;
        float b = (float)(i + 1) / steps;
        MarchStep(origin, direction, lerp(from, to, a * a), lerp(from, to, b * b), phase, 1.0, viewAmount,
                  inscattering);
    }
}

// The scattering of [from, to] in evenly spaced steps, each step's light scaled by the shadow map's
// verdict.
void MarchShadowedSegment(float3 origin, float3 direction, float from, float to, uint steps, inout float2 viewAmount,
                          inout float3 inscattering)
{
    RayPhase phase = PhaseAlong(direction);
    [loop]
    for (uint i = 0; i < steps; ++i)
    {
        float t0 = lerp(from, to, (float)i / steps);
        float t1 = lerp(from, to, (float)(i + 1) / steps);
        float visibility = SunVisibility(origin + direction * (0.5 * (t0 + t1)));
        MarchStep(origin, direction, t0, t1, phase, visibility, viewAmount, inscattering);
    }
}

// The view ray through a screen point at camera depth z: it starts at the camera (kept above the
// ground) and ends at the point, or for the sky at the top of the atmosphere (or the ground).
void ViewRay(float2 ndc, float cameraZ, out float3 origin, out float3 direction, out float rayLength)
{
    origin = CameraWorldPosition.xyz;
    origin.y = max(origin.y, 1.0);
    float3 target = WorldPosition(ndc, max(cameraZ, 1e-3));
    direction = normalize(target - CameraWorldPosition.xyz);
    rayLength = distance(target, CameraWorldPosition.xyz);
    if (IsSky(cameraZ))
    {
        rayLength = DistanceToAtmosphereTop(origin, direction);
        float ground = DistanceToEarth(origin, direction);
        if (ground > 0.0)
            rayLength = min(rayLength, ground);
    }
}

ScatteringResult Finish(float2 viewAmount, float3 inscattering)
{
    ScatteringResult result;
    result.Inscattering = inscattering * ScatteringLightColour.rgb;
    result.Extinction = Extinction(viewAmount);
    return result;
}

// The light scattered into the camera along the view ray through a screen point up to camera depth
// z (to the top of the atmosphere, or the ground, for the sky), with or without the sun's shadows,
// in the given number of steps beyond the shadowed stretch.
ScatteringResult ScatterAlongView(float2 ndc, float cameraZ, bool shadowed, uint steps)
{
    float3 origin;
    float3 direction;
    float rayLength;
    ViewRay(ndc, cameraZ, origin, direction, rayLength);
    float2 viewAmount = 0.0;
    float3 inscattering = 0.0;
    float shadowEnd = 0.0;
    if (shadowed)
    {
        int last = clamp((int)ScatteringCascadeCount - 1, 0, 7);
        shadowEnd = min(rayLength, ScatteringCascades[last].ScatteringCascadeRange.y);
        MarchShadowedSegment(origin, direction, 0.0, shadowEnd, kShadowedSteps, viewAmount, inscattering);
    }
    MarchSegment(origin, direction, shadowEnd, rayLength, steps, viewAmount, inscattering);
    return Finish(viewAmount, inscattering);
}
#endif
