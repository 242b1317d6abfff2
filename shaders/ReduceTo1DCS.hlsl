// First step of the luminance reduction: every thread group of 8 x 8 threads sums the luminance of
// a 16 x 16 pixel block of the scene image (2 x 2 pixels a thread) and writes the sum at
// (group y) x gx + group x; pixels outside the image count 0.
#include "HDRCB_CS.hlsli"
#include "Luminance.hlsli"

Texture2D<float4> SceneImage : register(t0);
RWStructuredBuffer<float> GroupSums : register(u0);

groupshared float partial[64];

[numthreads(8, 8, 1)]
void main(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID, uint index : SV_GroupIndex)
{
    const uint2 origin = group.xy * 16 + thread.xy * 2;
    float sum = 0.0f;
    [unroll] for (uint y = 0; y < 2; ++y)
    {
        [unroll] for (uint x = 0; x < 2; ++x)
        {
            const uint2 pixel = origin + uint2(x, y);
            if (pixel.x < ReductionImageWidth && pixel.y < ReductionImageHeight)
                sum += Luminance(SceneImage.Load(int3(pixel, 0)).rgb);
        }
    }
    partial[index] = sum;
    GroupMemoryBarrierWithGroupSync();
    [unroll] for (uint stride = 32; stride > 0; stride >>= 1)
    {
        if (index < stride)
            partial[index] += partial[index + stride];
        GroupMemoryBarrierWithGroupSync();
    }
    if (index == 0)
        GroupSums[group.y * ReductionGroupsX + group.x] = partial[0];
}
