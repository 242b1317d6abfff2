#include "PostProcessBlur.hlsli"

float4 main(float4 position : SV_Position, float2 texCoord : TEXCOORD0) : SV_Target
{
    return BlurAlong(texCoord, float2(0.0f, 1.0f));
}
