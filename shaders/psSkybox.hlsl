// The star sky, added to the plain sky: the star cube map along the view ray times the object
// colour, which the night factor sets (black by day).
#include "SkyRay.hlsli"

cbuffer GOObjectBuffer : register(b1)
{
    float4x4 World;
    float4x4 InverseWorldRows;
    float4 ObjectColor;
};

TextureCube StarMap : register(t3);
// The map holds dim sRGB stars (most at a fifth of full scale); this brings the brightest to white
// under the deepest night factor.
static const float kStarGain = 4.0f;
SamplerState StarSampler : register(s0);

float4 main(SkyVertex input) : SV_Target
{
    return StarMap.Sample(StarSampler, normalize(input.Ray)) * ObjectColor * kStarGain;
}
