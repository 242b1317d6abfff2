/*
 * Builds a two-triangle square spanning -1 to 1 in x and y at z = 0, facing -z, and hands it to
 * Init once at construction.
 */
#include "graphics/QuadGeometry.h"

using DirectX::XMFLOAT2;
using DirectX::XMFLOAT3;

// The two triangles share the 1-2 diagonal and wind the same way.
const std::array<uint32_t, 6> QuadGeometry::kIndices = {0, 1, 2, 2, 1, 3};

std::array<Vertex, 4> QuadGeometry::BuildVertices()
{
    const XMFLOAT3 normal(0.0f, 0.0f, -1.0f);
    std::array<Vertex, 4> vertices{};
    vertices[0] = {XMFLOAT3(-1.0f, 1.0f, 0.0f), normal, XMFLOAT2(0.0f, 0.0f), {}, {}};
    vertices[1] = {XMFLOAT3(1.0f, 1.0f, 0.0f), normal, XMFLOAT2(1.0f, 0.0f), {}, {}};
    vertices[2] = {XMFLOAT3(-1.0f, -1.0f, 0.0f), normal, XMFLOAT2(0.0f, 1.0f), {}, {}};
    vertices[3] = {XMFLOAT3(1.0f, -1.0f, 0.0f), normal, XMFLOAT2(1.0f, 1.0f), {}, {}};
    // Each call passes a triangle's vertices in the order the index list uses.
    Vertex::ComputeTangentFrame(vertices[0], vertices[1], vertices[2]);
    Vertex::ComputeTangentFrame(vertices[2], vertices[1], vertices[3]);
    return vertices;
}

QuadGeometry::QuadGeometry()
{
    const std::array<Vertex, 4> vertices = BuildVertices();
    Init(vertices.data(), static_cast<uint32_t>(vertices.size()), kIndices.data(),
         static_cast<uint32_t>(kIndices.size()));
}

void QuadGeometry::Draw()
{
    DrawIndexed();
}
