// "ApplyInscatteredRadiance": for every pixel, the two slices around it and the two samples around
// it on each, weighted by distance and by how close their camera depth is to the pixel's; the
// scene copy dimmed by the extinction plus the inscattering. A pixel with no sample of a similar
// depth near it is discarded (a depth break; the stencil stays 0 there).
#include "LightScatteringCommon.hlsli"

Texture2D<float> LinearDepth : register(t0);
Texture2D<float4> SliceEnds : register(t1);
Texture2D<float4> SceneCopy : register(t2);
Texture2D<float4> EpipolarInscattering : register(t3);
Texture2D<float> EpipolarCameraZ : register(t4);
Texture2D<float4> EpipolarExtinction : register(t7);

static const float kDepthTolerance = 0.1;

// Where on the border (0 to 1, clockwise from the top left corner) the line from the epipole
// through the point leaves the screen: the inverse of the slices' end placement.
float BorderParameter(float2 epipole, float2 ndc)
{
    float2 d = ndc - epipole;
    if (dot(d, d) < 1e-12)
        d = float2(1e-6, 0.0);
    float leave = 1e30;
    [unroll]
    for (int axis = 0; axis < 2; ++axis)
    {
        if (abs(d[axis]) > 1e-9)
            leave = min(leave, max((-1.0 - epipole[axis]) / d[axis], (1.0 - epipole[axis]) / d[axis]));
    }
    float2 x = clamp(epipole + d * leave, -1.0, 1.0);
    float2 distanceToEdge = float2(min(abs(x.x - 1.0), abs(x.x + 1.0)), min(abs(x.y - 1.0), abs(x.y + 1.0)));
    if (distanceToEdge.y <= distanceToEdge.x)
        return x.y > 0.0 ? (x.x + 1.0) * 0.125 : 0.5 + (1.0 - x.x) * 0.125;
    return x.x > 0.0 ? 0.25 + (1.0 - x.y) * 0.125 : 0.75 + (x.y + 1.0) * 0.125;
}

float4 ApplyInscatteredRadiance(FullScreenPixel input) : SV_Target
{
    int3 pixel = int3(input.Position.xy, 0);
    float2 ndc = PixelToNdc(input.Position.xy, SizeOf(LinearDepth));
    float cameraZ = LinearDepth.Load(pixel);
    float4 scene = SceneCopy.Load(pixel);
    float sliceCoordinate = BorderParameter(LightScreenPosition.xy, ndc) * NUM_EPIPOLAR_SLICES - 0.5;
    float sliceWeight = frac(sliceCoordinate);
    int firstSlice = (int)floor(sliceCoordinate);
    float3 inscattering = 0.0;
    float3 extinction = 0.0;
    float total = 0.0;
    [unroll]
    for (int j = 0; j < 2; ++j)
    {
        int slice = (firstSlice + j + NUM_EPIPOLAR_SLICES) % NUM_EPIPOLAR_SLICES;
        float4 ends = SliceEnds.Load(int3(slice, 0, 0));
        if (ends.x <= kInvalidCoordinate * 0.5)
            continue;
        float2 along = ends.zw - ends.xy;
        float u = saturate(dot(ndc - ends.xy, along) / max(dot(along, along), 1e-12));
        float sampleCoordinate = u * (MAX_SAMPLES_IN_SLICE - 1);
        int firstSample = min((int)floor(sampleCoordinate), MAX_SAMPLES_IN_SLICE - 2);
        float sampleWeight = sampleCoordinate - firstSample;
        [unroll]
        for (int i = 0; i < 2; ++i)
        {
            int3 texel = int3(firstSample + i, slice, 0);
            float z = EpipolarCameraZ.Load(texel);
            float weight = (j == 0 ? 1.0 - sliceWeight : sliceWeight) * (i == 0 ? 1.0 - sampleWeight : sampleWeight);
            if (abs(z - cameraZ) > kDepthTolerance * cameraZ)
                weight = 0.0;
            weight += 1e-5 * (weight > 0.0 ? 1.0 : 0.0);
            inscattering += EpipolarInscattering.Load(texel).rgb * weight;
            extinction += EpipolarExtinction.Load(texel).rgb * weight;
            total += weight;
        }
    }
    if (total <= 0.0)
        discard;
    inscattering /= total;
    extinction /= total;
    return float4(scene.rgb * extinction + inscattering * ScatteringExposure, scene.a);
}
