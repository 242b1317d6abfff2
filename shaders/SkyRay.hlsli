// A full-screen triangle strip from the vertex index alone (0 top left, 1 top right, 2 bottom left,
// 3 bottom right), with the world-space direction each corner looks along.
#include "MatrixBuffer.hlsli"

struct SkyVertex
{
    float4 Position : SV_Position;
    float3 Ray : TEXCOORD0;
};

SkyVertex SkyCorner(uint vertexId)
{
    SkyVertex output;
    float2 corner = float2(vertexId & 1, vertexId >> 1);
    output.Position = float4(corner.x * 2.0f - 1.0f, 1.0f - corner.y * 2.0f, 0.5f, 1.0f);
    // The camera's rotation only: the sky is infinitely far away.
    float4 far = mul(output.Position, InverseRotationViewProjection);
    output.Ray = far.xyz / far.w;
    return output;
}
