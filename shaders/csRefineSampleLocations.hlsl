// Interpolation sources of every epipolar sample: samples every InitialSampleStep (and the last of
// a slice) are their own sources; a sample between two of them interpolates between them when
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

// A group covers THREAD_GROUP_SIZE samples of one slice, whole runs of the step; the last run's
// right end is the next group's first sample. Each sample's depth and light is read once, each
// neighbour pair is compared once, and a run is smooth when none of its pairs breaks. The step
// comes from the configuration; within a group it lies between 1 and the group's size (a step that
// does not divide the group's size ends a run at the group's edge).
groupshared float sharedZ[THREAD_GROUP_SIZE + 1];
groupshared float sharedLight[THREAD_GROUP_SIZE + 1];
groupshared uint sharedBreaks[THREAD_GROUP_SIZE];

void LoadSample(uint index, uint sample, uint slice)
{
    int3 texel = int3(min(sample, MAX_SAMPLES_IN_SLICE - 1), slice, 0);
    sharedZ[index] = EpipolarCameraZ.Load(texel);
    sharedLight[index] = Luminance(CoarseInscattering.Load(texel).rgb);
}

[numthreads(THREAD_GROUP_SIZE, 1, 1)]
void main(uint3 id : SV_DispatchThreadID, uint3 local : SV_GroupThreadID)
{
    uint sample = id.x;
    uint slice = min(id.y, NUM_EPIPOLAR_SLICES - 1);
    uint i = local.x;
    uint step = clamp(InitialSampleStep, 1u, (uint)THREAD_GROUP_SIZE);
    LoadSample(i, sample, slice);
    if (i == 0)
        LoadSample(THREAD_GROUP_SIZE, sample + THREAD_GROUP_SIZE, slice);
    sharedBreaks[i] = 0;
    GroupMemoryBarrierWithGroupSync();

    // The pair (sample, sample + 1) belongs to the run starting at or before sample; the slice's
    // last sample has no right neighbour.
    float z = sharedZ[i];
    float nextZ = sharedZ[i + 1];
    float light = sharedLight[i];
    float nextLight = sharedLight[i + 1];
    bool breaks = sample + 1 < MAX_SAMPLES_IN_SLICE &&
                  (abs(nextZ - z) > kDepthBreak * min(z, nextZ) ||
                   abs(nextLight - light) > RefinementThreshold * max(max(light, nextLight), 1e-6));
    if (breaks)
        InterlockedOr(sharedBreaks[i / step], 1u);
    GroupMemoryBarrierWithGroupSync();

    if (sample >= MAX_SAMPLES_IN_SLICE || id.y >= NUM_EPIPOLAR_SLICES)
        return;
    uint groupStart = sample - i;
    uint left = groupStart + (i / step) * step;
    uint right = min(min(left + step, groupStart + THREAD_GROUP_SIZE), MAX_SAMPLES_IN_SLICE - 1);
    bool ownSource = sample == left || sample == MAX_SAMPLES_IN_SLICE - 1 ||
                     EpipolarCoordinates.Load(int3(sample, slice, 0)).x <= kInvalidCoordinate;
    bool smooth = sharedBreaks[i / step] == 0;
    InterpolationSources[int2(sample, slice)] = (!ownSource && smooth) ? uint2(left, right) : uint2(sample, sample);
}
