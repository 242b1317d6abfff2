struct Input
{
    float3 Position : POSITION;
    float3 Normal : NORMAL;
    float2 TexCoord : TEXCOORD0;
};

float4 main(Input input) : SV_Position
{
    return float4(input.Position + input.Normal * 0.0f, 1.0f) + float4(input.TexCoord, 0.0f, 0.0f) * 0.0f;
}
