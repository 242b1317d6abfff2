// "MarkRayMarchingSamplesInStencil": written (and so raised to stencil 2) where a sample is its own
// interpolation source; discarded elsewhere.
#include "LightScatteringCommon.hlsli"

Texture2D<uint2> InterpolationSources : register(t6);

float4 MarkRayMarchingSamplesInStencil(FullScreenPixel input) : SV_Target
{
    uint2 sources = InterpolationSources.Load(int3(input.Position.xy, 0));
    if (sources.x != sources.y)
        discard;
    return 0.0;
}
