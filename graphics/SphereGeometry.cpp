/*
 * Builds unit icospheres by repeatedly splitting the icosahedron's faces, caching one mesh per
 * clamped level in a function-static map so each level is built once per process. The constructor
 * only fetches that cached mesh and passes its vertices and indices to Init.
 */
#include "graphics/SphereGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>

using namespace DirectX;

namespace
{
using Face = std::array<uint32_t, 3>;
}

std::map<uint32_t, SphereGeometry::Mesh>& SphereGeometry::MeshCache()
{
    static std::map<uint32_t, Mesh> cache;
    return cache;
}

uint32_t SphereGeometry::AddMidpoint(std::vector<XMFLOAT3>& positions, uint32_t a, uint32_t b)
{
    const XMVECTOR middle = (XMLoadFloat3(&positions[a]) + XMLoadFloat3(&positions[b])) * 0.5f;
    XMFLOAT3 point;
    XMStoreFloat3(&point, XMVector3Normalize(middle));
    positions.push_back(point);
    return static_cast<uint32_t>(positions.size() - 1);
}

const SphereGeometry::Mesh& SphereGeometry::BuildMesh(uint32_t subdivisionLevel)
{
    // Levels above kMaxLevel share the cached level-9 mesh; the returned reference stays valid
    // because std::map entries never move when others are added.
    const uint32_t level = std::min(subdivisionLevel, kMaxLevel);
    std::map<uint32_t, Mesh>& cache = MeshCache();
    auto found = cache.find(level);
    if (found != cache.end())
        return found->second;

    // Golden ratio: the points (±1, ±t, 0) and their cyclic permutations are the icosahedron's
    // twelve corners, normalised onto the unit sphere below.
    const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
    std::vector<XMFLOAT3> positions = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                                       {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
    for (XMFLOAT3& p : positions)
        XMStoreFloat3(&p, XMVector3Normalize(XMLoadFloat3(&p)));
    std::vector<Face> faces = {{0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                               {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                               {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};

    // Each level turns every face into four and adds three vertices per face.
    const size_t finalFaces = faces.size() << (2 * level);
    // Unshared midpoints make the count exact: 12 + 3·(20 + 80 + …) = finalFaces − 8, e.g. level 1
    // gives 80 faces and 72 vertices.
    positions.reserve(12 + finalFaces - 20);
    for (uint32_t step = 0; step < level; ++step)
    {
        std::vector<Face> refined;
        refined.reserve(faces.size() * 4);
        for (const Face& face : faces)
        {
            const uint32_t ab = AddMidpoint(positions, face[0], face[1]);
            const uint32_t bc = AddMidpoint(positions, face[1], face[2]);
            const uint32_t ca = AddMidpoint(positions, face[2], face[0]);
            // The three corner triangles and the centre one keep the parent's winding order.
            refined.push_back({face[0], ab, ca});
            refined.push_back({face[1], bc, ab});
            refined.push_back({face[2], ca, bc});
            refined.push_back({ab, bc, ca});
        }
        faces.swap(refined);
    }

    Mesh mesh;
    mesh.vertices.reserve(positions.size());
    for (const XMFLOAT3& p : positions)
    {
        SphereVertex vertex;
        vertex.position = p;
        // On the unit sphere the normal is the position itself; normalising again absorbs
        // rounding.
        XMStoreFloat3(&vertex.normal, XMVector3Normalize(XMLoadFloat3(&p)));
        vertex.uv = XMFLOAT2(0.0f, 0.0f);
        mesh.vertices.push_back(vertex);
    }
    mesh.indices.reserve(faces.size() * 3);
    for (const Face& face : faces)
        mesh.indices.insert(mesh.indices.end(), face.begin(), face.end());
    return cache.emplace(level, std::move(mesh)).first->second;
}

SphereGeometry::SphereGeometry(uint32_t subdivisionLevel)
{
    const Mesh& mesh = BuildMesh(subdivisionLevel);
    Init(mesh.vertices, mesh.indices);
}

void SphereGeometry::Draw()
{
    DrawIndexed();
}
