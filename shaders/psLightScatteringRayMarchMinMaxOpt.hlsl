// "RayMarchMinMaxOpt": the inscattering of a marked sample's view ray with the sun's shadows of the
// ray-marched cascade. The slice's view rays all project onto one line of the shadow map (the slice
// plane holds the light direction), so the ray is walked along that line in shadow-map texels, and
// the min/max tree of the slice lets it take a whole run of 2 to 256 texels at once where the ray
// passes wholly above (lit) or wholly below (shadowed) every depth of the run; only mixed runs are
// split. Beyond the cascade the ray is unshadowed.
#include "LightScatteringMarch.hlsli"

Texture2D<float2> MinMaxTree : register(t1);
Texture2D<float2> EpipolarCoordinates : register(t2);
Texture2D<float> EpipolarCameraZ : register(t4);
Texture2D<float4> SliceUVDirAndOrigin : register(t7);

static const uint kMaxRuns = 512;

float3 CascadePoint(float3 position, uint cascade)
{
    float3 lightPosition = mul(float4(position, 1.0), ScatteringLightOrientation).xyz;
    return lightPosition * ScatteringCascades[cascade].ScatteringCascadeScale.xyz +
           ScatteringCascades[cascade].ScatteringCascadeBias.xyz;
}

float2 ClipToUv(float2 xy)
{
    return float2(xy.x * 0.5 + 0.5, 0.5 - xy.y * 0.5);
}

// First column of the level of runs of 2^level texels in a tree of a map of the given resolution
// (level 1, runs of 2, starts at column 0; each further level follows the one before).
uint LevelOffset(uint level, uint resolution)
{
    return resolution - (resolution >> (level - 1));
}

float4 RayMarchMinMaxOpt(FullScreenPixel input) : SV_Target
{
    int3 texel = int3(input.Position.xy, 0);
    uint slice = (uint)texel.y;
    float3 origin;
    float3 direction;
    float rayLength;
    ViewRay(EpipolarCoordinates.Load(texel), EpipolarCameraZ.Load(texel), origin, direction, rayLength);
    uint cascade = min((uint)MiscCascadeIndex, 7u);
    uint resolution = ScatteringShadowMapResolution;
    uint largestStep = (uint)RayMarchMinMaxResolution;
    float shadowEnd = min(rayLength, ScatteringCascades[cascade].ScatteringCascadeRange.y);
    float2 viewAmount = 0.0;
    float3 inscattering = 0.0;

    float4 sliceLine = SliceUVDirAndOrigin.Load(int3(slice, cascade, 0));
    float texelLength2 = dot(sliceLine.zw, sliceLine.zw);
    float3 start = CascadePoint(origin, cascade);
    float3 end = CascadePoint(origin + direction * shadowEnd, cascade);
    float kStart = texelLength2 > 0.0 ? dot(ClipToUv(start.xy) - sliceLine.xy, sliceLine.zw) / texelLength2 : 0.0;
    float kEnd = texelLength2 > 0.0 ? dot(ClipToUv(end.xy) - sliceLine.xy, sliceLine.zw) / texelLength2 : 0.0;
    kStart = clamp(kStart, 0.0, (float)resolution);
    kEnd = clamp(kEnd, 0.0, (float)resolution);
    uint row = slice + NUM_EPIPOLAR_SLICES * (cascade - min((uint)FirstCascadeToRayMarch, cascade));

    if (largestStep >= 2 && kEnd - kStart >= 1.0 && shadowEnd > 0.0)
    {
        // Runs are powers of two long, start at a multiple of their length and end by kLast: the
        // longest such run at k is found from k's lowest set bit and the texels left (shifts and masks
        // only: integer division runs lane by lane here).
        float toFraction = 1.0 / (kEnd - kStart);
        // Over the shadowed stretch (the ray-marched cascade's depth range) the particles between a
        // point and the sun change slowly: they are interpolated between its ends.
        RayPhase phase = PhaseAlong(direction);
        float2 sunAtStart = SunAmountAt(origin);
        float2 sunAtEnd = SunAmountAt(origin + direction * shadowEnd);
        uint k = (uint)kStart;
        uint kLast = (uint)ceil(kEnd);
        uint largestLevel = firstbithigh(largestStep);
        uint level = largestLevel;
        [loop]
        for (uint run = 0; run < kMaxRuns && k < kLast; ++run)
        {
            level = max(min(level, min(firstbitlow(k), firstbithigh(kLast - k))), 1u);
            uint step = 1u << level;
            float2 minMax = MinMaxTree.Load(int3(LevelOffset(level, resolution) + (k >> level), row, 0));
            float f0 = saturate(((float)k - kStart) * toFraction);
            float f1 = saturate(((float)(k + step) - kStart) * toFraction);
            float depth0 = lerp(start.z, end.z, f0) + kShadowBias;
            float depth1 = lerp(start.z, end.z, f1) + kShadowBias;
            float lit;
            if (min(depth0, depth1) >= minMax.y)
                lit = 1.0;
            else if (max(depth0, depth1) < minMax.x)
                lit = 0.0;
            else if (level > 1)
            {
                --level;
                continue;
            }
            else
                lit = saturate((max(depth0, depth1) - minMax.x) / max(minMax.y - minMax.x, 1e-6));
            float middle = 0.5 * (f0 + f1);
            AddStep(origin + direction * (middle * shadowEnd), (f1 - f0) * shadowEnd, lerp(sunAtStart, sunAtEnd, middle),
                    phase, lit, viewAmount, inscattering);
            k += step;
            level = largestLevel;
        }
    }
    else
    {
        MarchShadowedSegment(origin, direction, 0.0, shadowEnd, kShadowedSteps, viewAmount, inscattering);
    }
    MarchSegment(origin, direction, shadowEnd, rayLength, kSkySteps, viewAmount, inscattering);
    ScatteringResult result = Finish(viewAmount, inscattering);
    return float4(result.Inscattering, 0.0);
}
