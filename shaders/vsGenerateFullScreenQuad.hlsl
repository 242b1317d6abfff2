// Corners of a full-screen triangle strip from the vertex index alone (no vertex buffer):
// 0 top left, 1 top right, 2 bottom left, 3 bottom right.

struct FullScreenVertex
{
    float4 Position : SV_Position;
    float2 TexCoord : TEXCOORD0;
};

FullScreenVertex main(uint vertexId : SV_VertexID)
{
    FullScreenVertex output;
    output.TexCoord = float2(vertexId & 1, vertexId >> 1);
    output.Position = float4(output.TexCoord.x * 2.0f - 1.0f, 1.0f - output.TexCoord.y * 2.0f, 0.0f, 1.0f);
    return output;
}
