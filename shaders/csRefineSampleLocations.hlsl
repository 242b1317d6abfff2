// Interpolation sources of every epipolar sample: samples every INITIAL_SAMPLE_STEP (and the last
// of a slice) are their own sources; a sample between two of them interpolates between them when
// the camera depth and the coarse inscattering change smoothly over the run, and is its own source
// (it will be ray marched) when the run has a break.
#include "LightScatteringCommon.hlsli"

#ifndef THREAD_GROUP_SIZE
#define THREAD_GROUP_SIZE 128
#endif

Texture2D<float2> EpipolarCoordinates : register(t2);
Texture2D<float4> CoarseInscattering : register(t3);
Texture2D<float> EpipolarCameraZ : register(t4);
RWTexture2D<uint2> InterpolationSources : register(u0);

// Relative change of camera depth between neighbours that counts as a break.
static const float kDepthBreak = 0.1;

float Luminance(float3 colour)
{
    return dot(colour, float3(0.2126, 0.7152, 0.0722));
}

[numthreads(THREAD_GROUP_SIZE, 1, 1)]
void main(uint3 id : SV_DispatchThreadID)
{
    uint sample = id.x;
    uint slice = id.y;
    if (sample >= MAX_SAMPLES_IN_SLICE || slice >= NUM_EPIPOLAR_SLICES)
        return;
    uint left = (sample / INITIAL_SAMPLE_STEP) * INITIAL_SAMPLE_STEP;
    uint right = min(left + INITIAL_SAMPLE_STEP, MAX_SAMPLES_IN_SLICE - 1);
    if (sample == left || sample == MAX_SAMPLES_IN_SLICE - 1 ||
        EpipolarCoordinates.Load(int3(sample, slice, 0)).x <= kInvalidCoordinate)
    {
        InterpolationSources[int2(sample, slice)] = uint2(sample, sample);
        return;
    }
    bool smooth = true;
    float previousZ = EpipolarCameraZ.Load(int3(left, slice, 0));
    float previousLight = Luminance(CoarseInscattering.Load(int3(left, slice, 0)).rgb);
    [loop]
    for (uint k = left + 1; k <= right && smooth; ++k)
    {
        float z = EpipolarCameraZ.Load(int3(k, slice, 0));
        float light = Luminance(CoarseInscattering.Load(int3(k, slice, 0)).rgb);
        if (abs(z - previousZ) > kDepthBreak * min(z, previousZ) ||
            abs(light - previousLight) > RefinementThreshold * max(max(light, previousLight), 1e-6))
            smooth = false;
        previousZ = z;
        previousLight = light;
    }
    InterpolationSources[int2(sample, slice)] = smooth ? uint2(left, right) : uint2(sample, sample);
}
