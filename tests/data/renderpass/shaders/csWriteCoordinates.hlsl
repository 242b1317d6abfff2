// Writes (x, y, 7, 1) into every texel of the target it covers.
RWTexture2D<float4> Output : register(u0);

[numthreads(8, 8, 1)]
void main(uint3 id : SV_DispatchThreadID)
{
    Output[id.xy] = float4(id.x, id.y, 7.0f, 1.0f);
}
