float4 main(float4 position : SV_Position) : SV_Target
{
    return float4(COLOR_R, 0.0f, 1.0f, 1.0f);
}
