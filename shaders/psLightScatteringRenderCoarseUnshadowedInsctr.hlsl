// "RenderCoarseUnshadowedInsctr": inscattering and extinction at every existing sample as if
// nothing cast a shadow.
#include "LightScatteringMarch.hlsli"

Texture2D<float2> EpipolarCoordinates : register(t2);
Texture2D<float> EpipolarCameraZ : register(t4);

struct CoarseOutput
{
    float4 Inscattering : SV_Target0;
    float4 Extinction : SV_Target1;
};

CoarseOutput RenderCoarseUnshadowedInsctr(FullScreenPixel input)
{
    int3 texel = int3(input.Position.xy, 0);
    ScatteringResult result =
        ScatterAlongView(EpipolarCoordinates.Load(texel), EpipolarCameraZ.Load(texel), false, kCoarseSteps);
    CoarseOutput output;
    output.Inscattering = float4(result.Inscattering, 0.0);
    output.Extinction = float4(result.Extinction, 1.0);
    return output;
}
