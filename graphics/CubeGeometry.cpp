/*
 * Builds a unit cube from six faces, each with its own four corners, one normal and its own
 * texture coordinates. The vertices are filled face by face and then get tangent frames from the
 * triangles in kIndices. The constructor hands vertices and indices to Geometry::Init, and Draw
 * issues an indexed draw.
 */
#include "graphics/CubeGeometry.h"

using DirectX::XMFLOAT2;
using DirectX::XMFLOAT3;

// Face n owns vertices 4n to 4n+3 and is split into triangles (0,1,2) and (0,2,3). Face 1 (+z)
// lists its corners in the same x/y order as the -z face, so its triangles take them in reverse
// (4,7,6 and 4,6,5) to keep the winding seen from outside the same as the other faces.
const std::array<uint32_t, 36> CubeGeometry::kIndices = {0,  1,  2,  0,  2,  3,  4,  7,  6,  4,  6,  5,
                                                         8,  9,  10, 8,  10, 11, 12, 13, 14, 12, 14, 15,
                                                         16, 17, 18, 16, 18, 19, 20, 21, 22, 20, 22, 23};

std::array<Vertex, 24> CubeGeometry::BuildVertices()
{
    struct Face
    {
        XMFLOAT3 normal;
        XMFLOAT3 positions[4];
        XMFLOAT2 uvs[4];
    };
    const XMFLOAT2 standardUv[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    const Face faces[6] = {
        {{0, 0, -1},
         {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}},
         {standardUv[0], standardUv[1], standardUv[2], standardUv[3]}},
        {{0, 0, 1}, {{-1, -1, 1}, {-1, 1, 1}, {1, 1, 1}, {1, -1, 1}}, {{1, 1}, {1, 0}, {0, 0}, {0, 1}}},
        {{-1, 0, 0},
         {{-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}},
         {standardUv[0], standardUv[1], standardUv[2], standardUv[3]}},
        {{1, 0, 0},
         {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}},
         {standardUv[0], standardUv[1], standardUv[2], standardUv[3]}},
        {{0, 1, 0},
         {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}},
         {standardUv[0], standardUv[1], standardUv[2], standardUv[3]}},
        {{0, -1, 0},
         {{-1, -1, 1}, {-1, -1, -1}, {1, -1, -1}, {1, -1, 1}},
         {standardUv[0], standardUv[1], standardUv[2], standardUv[3]}},
    };
    std::array<Vertex, 24> vertices{};
    for (size_t face = 0; face < 6; ++face)
        for (size_t corner = 0; corner < 4; ++corner)
            vertices[face * 4 + corner] = {
                faces[face].positions[corner], faces[face].normal, faces[face].uvs[corner], {}, {}};
    // Corners 0 and 2 of each face belong to both of its triangles, so they are passed to
    // ComputeTangentFrame twice.
    for (size_t triangle = 0; triangle < kIndices.size() / 3; ++triangle)
        Vertex::ComputeTangentFrame(vertices[kIndices[triangle * 3]], vertices[kIndices[triangle * 3 + 1]],
                                    vertices[kIndices[triangle * 3 + 2]]);
    return vertices;
}

CubeGeometry::CubeGeometry()
{
    const std::array<Vertex, 24> vertices = BuildVertices();
    Init(vertices.data(), static_cast<uint32_t>(vertices.size()), kIndices.data(),
         static_cast<uint32_t>(kIndices.size()));
}

void CubeGeometry::Draw()
{
    DrawIndexed();
}
