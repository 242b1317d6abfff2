// "PrecomputeNetDensityToAtmTop": for a height (u) and the cosine of a zenith angle (v, -1 to 1),
// the Rayleigh and Mie particle amounts from there to the top of the atmosphere: target 0 with the
// earth blocking the rays that meet it, target 1 without.
#include "LightScatteringCommon.hlsli"

struct TableOutput
{
    float2 Occluded : SV_Target0;
    float2 Unoccluded : SV_Target1;
};

static const uint kTableSteps = 128;

TableOutput PrecomputeNetDensityToAtmTop(FullScreenPixel input)
{
    float height = input.TexCoord.x * AtmosphereTopHeight;
    float cosZenith = input.TexCoord.y * 2.0 - 1.0;
    float3 position = float3(0.0, height, 0.0);
    float3 direction = float3(sqrt(saturate(1.0 - cosZenith * cosZenith)), cosZenith, 0.0);
    float rayLength = DistanceToAtmosphereTop(position, direction);
    float2 amount = 0.0;
    [loop]
    for (uint i = 0; i < kTableSteps; ++i)
    {
        float a = (float)i / kTableSteps;
        float b = (float)(i + 1) / kTableSteps;
        float t0 = a * a * rayLength;
        float t1 = b * b * rayLength;
        amount += DensityAt(HeightOf(position + direction * (0.5 * (t0 + t1)))) * (t1 - t0);
    }
    TableOutput output;
    output.Unoccluded = amount;
    output.Occluded = DistanceToEarth(position, direction) >= 0.0 ? kBlockedAmount.xx : amount;
    return output;
}
