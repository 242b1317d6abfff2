// The colour of the object buffer ("GOObjectBuffer", register 1 of "GOBuf").
cbuffer GOObjectBuffer : register(b1)
{
    float4x4 World;
    float4x4 InverseWorld;
    float4 Color;
};

float4 main(float4 position : SV_Position) : SV_Target
{
    return Color;
}
