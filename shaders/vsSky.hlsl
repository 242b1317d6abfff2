// The plain sky's full-screen strip.
#include "SkyRay.hlsli"

SkyVertex main(uint vertexId : SV_VertexID)
{
    return SkyCorner(vertexId);
}
