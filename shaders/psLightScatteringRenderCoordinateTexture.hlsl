// "RenderCoordinateTexture": screen position and camera-space depth of every sample of every valid
// slice (row = slice, column = sample, evenly spaced from the slice's start to its end).
#include "LightScatteringCommon.hlsli"

Texture2D<float> LinearDepth : register(t0);
Texture2D<float4> SliceEnds : register(t1);

struct CoordinateOutput
{
    float2 Coordinate : SV_Target0;
    float CameraZ : SV_Target1;
};

CoordinateOutput RenderCoordinateTexture(FullScreenPixel input)
{
    uint sample = (uint)input.Position.x;
    uint slice = (uint)input.Position.y;
    float4 ends = SliceEnds.Load(int3(slice, 0, 0));
    if (ends.x <= kInvalidCoordinate * 0.5)
        discard;
    CoordinateOutput output;
    output.Coordinate = lerp(ends.xy, ends.zw, (float)sample / (MAX_SAMPLES_IN_SLICE - 1));
    // The rendered camera's size (the linear depth's), which may differ from the main camera's.
    float2 size = SizeOf(LinearDepth);
    float2 pixel = min(NdcToUv(output.Coordinate) * size, size - 1.0);
    output.CameraZ = LinearDepth.Load(int3(pixel, 0));
    return output;
}
