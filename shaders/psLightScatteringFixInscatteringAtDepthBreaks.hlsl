// "FixInscatteringAtDepthBreaks": at a pixel the apply pass left out, the view ray is marched on its
// own and its inscattering added to the image (the blend adds; the scene there is not dimmed, which
// over the distances of the scene is a fraction of a percent).
#include "LightScatteringMarch.hlsli"

Texture2D<float> LinearDepth : register(t0);

float4 FixInscatteringAtDepthBreaks(FullScreenPixel input) : SV_Target
{
    float cameraZ = LinearDepth.Load(int3(input.Position.xy, 0));
    float2 ndc = PixelToNdc(input.Position.xy, SizeOf(LinearDepth));
    ScatteringResult result = ScatterAlongView(ndc, cameraZ, true, kSkySteps);
    return float4(result.Inscattering * ScatteringExposure, 0.0);
}
