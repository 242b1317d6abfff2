// Reads the texture in t0 and writes twice its value plus the constant in b0 to u0.
Texture2D<float4> Input : register(t0);
RWTexture2D<float4> Output : register(u0);

cbuffer Parameters : register(b0)
{
    float4 Addend;
};

[numthreads(8, 8, 1)]
void main(uint3 id : SV_DispatchThreadID)
{
    Output[id.xy] = Input[id.xy] * 2.0f + Addend;
}
