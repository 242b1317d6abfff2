// Full-screen strip shifted by the OFFSET macro; the pixel shader outputs the macro COLOR_R.
float4 main(uint id : SV_VertexID) : SV_Position
{
    float2 uv = float2(id & 1, id >> 1);
    return float4(uv.x * 2.0f - 1.0f + OFFSET, 1.0f - uv.y * 2.0f, 0.0f, 1.0f);
}
