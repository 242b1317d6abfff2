#include "PostProcessBlur.hlsli"

float4 main(float4 position : SV_Position, float2 texCoord : TEXCOORD0) : SV_Target
{
    return BlurAlong(position, int2(1, 0));
}
