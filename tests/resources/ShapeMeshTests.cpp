/*
 * Checks the built-in shape meshes: the fixed tangent frame and index order of the quad, the unit
 * frames and outward normals of the cube, and the exact counts, unit radius and caching of the
 * sphere. The sphere counts come from a parameterized suite. The cache tests compare addresses
 * because BuildMesh hands back references to meshes held in SphereGeometry::MeshCache, so repeated
 * requests for one level share a single mesh.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/CubeGeometry.h"
#include "graphics/QuadGeometry.h"
#include "graphics/SphereGeometry.h"

using DirectX::XMFLOAT3;

namespace
{
float Length(const XMFLOAT3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}
}   // namespace

TEST(QuadGeometry, VerticesHaveSpecifiedFrame)
{
    const auto vertices = QuadGeometry::BuildVertices();
    for (const Vertex& v : vertices)
    {
        EXPECT_NEAR(v.tangent.x, 1.0f, 1e-6f);
        EXPECT_NEAR(v.tangent.y, 0.0f, 1e-6f);
        EXPECT_NEAR(v.tangent.z, 0.0f, 1e-6f);
        EXPECT_NEAR(v.bitangent.x, 0.0f, 1e-6f);
        EXPECT_NEAR(v.bitangent.y, -1.0f, 1e-6f);
        EXPECT_NEAR(v.bitangent.z, 0.0f, 1e-6f);
        EXPECT_EQ(v.normal.z, -1.0f);
    }
    // Two triangles that share the edge from vertex 1 to vertex 2, both listed in the same winding
    // order.
    EXPECT_EQ(QuadGeometry::kIndices, (std::array<uint32_t, 6>{0, 1, 2, 2, 1, 3}));
}

TEST(CubeGeometry, FacesHaveUnitOrthogonalFramesAndOutwardNormals)
{
    const auto vertices = CubeGeometry::BuildVertices();
    // 24 vertices are six faces of four corners each; 36 indices are twelve triangles, two per
    // face.
    ASSERT_EQ(vertices.size(), 24u);
    ASSERT_EQ(CubeGeometry::kIndices.size(), 36u);
    for (const Vertex& v : vertices)
    {
        EXPECT_NEAR(Length(v.normal), 1.0f, 1e-6f);
        EXPECT_NEAR(Length(v.tangent), 1.0f, 1e-5f);
        EXPECT_NEAR(Length(v.bitangent), 1.0f, 1e-5f);
        // Every corner of the unit cube lies along its face normal at distance 1.
        EXPECT_NEAR(v.position.x * v.normal.x + v.position.y * v.normal.y + v.position.z * v.normal.z, 1.0f, 1e-6f);
        // The tangent must lie in the face plane, so its dot product with the face normal has to
        // vanish.
        EXPECT_NEAR(v.tangent.x * v.normal.x + v.tangent.y * v.normal.y + v.tangent.z * v.normal.z, 0.0f, 1e-5f);
    }
    for (uint32_t index : CubeGeometry::kIndices)
        EXPECT_LT(index, 24u);
}

struct SphereCount
{
    uint32_t level;
    size_t vertices;
    size_t indices;
};

class SphereMesh : public ::testing::TestWithParam<SphereCount>
{
};

TEST_P(SphereMesh, HasExactCountsAndUnitRadius)
{
    const SphereCount& c = GetParam();
    const SphereGeometry::Mesh& mesh = SphereGeometry::BuildMesh(c.level);
    EXPECT_EQ(mesh.vertices.size(), c.vertices);
    EXPECT_EQ(mesh.indices.size(), c.indices);
    for (const SphereVertex& v : mesh.vertices)
    {
        ASSERT_NEAR(Length(v.position), 1.0f, 1e-5f);
        ASSERT_NEAR(Length(v.normal), 1.0f, 1e-5f);
        // Sphere vertices carry no texture coordinates, so uv must be exactly zero rather than
        // merely near it.
        ASSERT_EQ(v.uv.x, 0.0f);
        ASSERT_EQ(v.uv.y, 0.0f);
    }
    for (uint32_t index : mesh.indices)
        ASSERT_LT(index, mesh.vertices.size());
}

// Dividing the index count by 3 gives the triangles: 20 at level 0, 80 at level 1 and 1280 at
// level 3, four times more per level. The name lambda turns level 3 into Level3, because test
// names may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Levels, SphereMesh,
                         ::testing::Values(SphereCount{0, 12, 60}, SphereCount{1, 72, 240}, SphereCount{3, 1272, 3840}),
                         [](const ::testing::TestParamInfo<SphereCount>& info)
                         { return "Level" + std::to_string(info.param.level); });

TEST(SphereMesh, LevelIsBuiltOnceAndCached)
{
    const SphereGeometry::Mesh& first = SphereGeometry::BuildMesh(2);
    const SphereGeometry::Mesh& second = SphereGeometry::BuildMesh(2);
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(SphereGeometry::MeshCache().count(2), 1u);
}

TEST(SphereMesh, LevelsAboveNineBuildLevelNine)
{
    // A request above 9 returns the very level-9 mesh and stores nothing under the requested key,
    // so the cache has no entry for 12.
    const SphereGeometry::Mesh& clamped = SphereGeometry::BuildMesh(12);
    EXPECT_EQ(&clamped, &SphereGeometry::BuildMesh(9));
    EXPECT_EQ(clamped.vertices.size(), 5242872u);
    EXPECT_EQ(SphereGeometry::MeshCache().count(12), 0u);
}

TEST(SphereMesh, MidpointIsAppendedAndUnit)
{
    std::vector<XMFLOAT3> points = {XMFLOAT3(1, 0, 0), XMFLOAT3(0, 1, 0)};
    // The midpoint of (1,0,0) and (0,1,0) is (0.5,0.5,0), and scaled to length 1 it becomes (sqrt
    // 0.5, sqrt 0.5, 0). It is appended at index 2, which is also the return value.
    EXPECT_EQ(SphereGeometry::AddMidpoint(points, 0, 1), 2u);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_NEAR(points[2].x, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(points[2].y, std::sqrt(0.5f), 1e-6f);
}
