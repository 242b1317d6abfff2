#include "Common.hlsli"

float4 main(float4 position : SV_Position, nointerpolation float4 colour : COLOR0) : SV_Target
{
    return colour;
}
