// One further step of the luminance reduction: thread group g sums the input values 128 g to
// 128 g + 127 (those at or beyond N count 0) and writes the sum at g.
#include "HDRReduceToSingleCB.hlsli"

StructuredBuffer<float> InputSums : register(t0);
RWStructuredBuffer<float> OutputSums : register(u0);

groupshared float partial[128];

[numthreads(128, 1, 1)]
void main(uint3 group : SV_GroupID, uint index : SV_GroupIndex)
{
    const uint source = group.x * 128 + index;
    partial[index] = source < ReduceInputCount ? InputSums[source] : 0.0f;
    GroupMemoryBarrierWithGroupSync();
    [unroll] for (uint stride = 64; stride > 0; stride >>= 1)
    {
        if (index < stride)
            partial[index] += partial[index + stride];
        GroupMemoryBarrierWithGroupSync();
    }
    if (index == 0 && group.x < ReduceGroupCount)
        OutputSums[group.x] = partial[0];
}
