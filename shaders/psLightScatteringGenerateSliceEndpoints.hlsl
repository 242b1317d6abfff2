// "GenerateSliceEndpoints": one texel per epipolar slice. The slices' ends are spread evenly around
// the screen's border (a quarter on each edge, clockwise from the top left corner); a slice starts
// at the sun's screen position, or where the line from there to its end enters the screen.
#include "LightScatteringCommon.hlsli"

float2 BorderPoint(float t)
{
    float edge = floor(t * 4.0);
    float f = frac(t * 4.0);
    if (edge < 1.0)
        return float2(-1.0 + 2.0 * f, 1.0);
    if (edge < 2.0)
        return float2(1.0, 1.0 - 2.0 * f);
    if (edge < 3.0)
        return float2(1.0 - 2.0 * f, -1.0);
    return float2(-1.0, -1.0 + 2.0 * f);
}

float4 GenerateSliceEndpoints(FullScreenPixel input) : SV_Target
{
    float slice = floor(input.Position.x);
    float2 end = BorderPoint((slice + 0.5) / NUM_EPIPOLAR_SLICES);
    float2 epipole = LightScreenPosition.xy;
    if (InsideScreen(epipole))
        return float4(epipole, end);
    // Where the segment from the epipole to the end enters the screen (slab clipping).
    float2 d = end - epipole;
    float enter = 0.0;
    float leave = 1.0;
    [unroll]
    for (int axis = 0; axis < 2; ++axis)
    {
        if (abs(d[axis]) < 1e-6)
        {
            if (abs(epipole[axis]) > 1.0)
                enter = 2.0;
            continue;
        }
        float a = (-1.0 - epipole[axis]) / d[axis];
        float b = (1.0 - epipole[axis]) / d[axis];
        enter = max(enter, min(a, b));
        leave = min(leave, max(a, b));
    }
    // A slice shorter than a few samples is left out.
    if (enter >= leave || (leave - enter) * length(d) < 4.0 / MAX_SAMPLES_IN_SLICE)
        return kInvalidCoordinate.xxxx;
    return float4(epipole + d * enter, end);
}
