// "ComputeMinMaxShadowMapLevel": a level of the min/max tree from the one below it (read from the
// other texture at the source columns): position k covers positions 2k and 2k + 1 below.
#include "LightScatteringCommon.hlsli"

Texture2D<float2> MinMaxLevelBelow : register(t1);

float2 ComputeMinMaxShadowMapLevel(FullScreenPixel input) : SV_Target
{
    uint row = (uint)input.Position.y;
    uint k = (uint)input.Position.x - MinMaxDestinationX;
    float2 a = MinMaxLevelBelow.Load(int3(MinMaxSourceX + 2 * k, row, 0));
    float2 b = MinMaxLevelBelow.Load(int3(MinMaxSourceX + 2 * k + 1, row, 0));
    return float2(min(a.x, b.x), max(a.y, b.y));
}
