/*
 * Tests the OBJ reader, which splits a file or stream into named shapes. Each shape's vertices are
 * moved so that its centroid is the origin, and each shape has triangle indices and a unit normal,
 * tangent and bitangent per vertex. Normals and texture coordinates come from the file when it has
 * them; otherwise the faces supply the normals and uv is zero. A shape with a bad index, no faces
 * or an out-of-range position is dropped with a warning while its neighbours are kept. A file that
 * cannot be opened fails and empties the output.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "core/Debug.h"
#include "graphics/WavefrontOBJReader.h"
#include "tests/resources/ResourceTestHelpers.h"

using DirectX::XMFLOAT3;

namespace
{
// EXPECT rather than ASSERT records a failed read and still returns whatever shapes were read.
std::vector<WavefrontShape> ReadFixtureShapes(const std::string& name)
{
    std::vector<WavefrontShape> shapes;
    EXPECT_TRUE(WavefrontOBJReader::ReadFile(TestDataPath("resources/" + name), shapes)) << name;
    return shapes;
}

float ObjLength(const XMFLOAT3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// An ASSERT inside this helper returns from the helper only. Each vertex must have finite frame
// components and normal, tangent and bitangent lengths within 1e-4 of 1.
void ExpectUnitFrames(const WavefrontShape& shape)
{
    for (const Vertex& v : shape.vertices)
    {
        ASSERT_TRUE(std::isfinite(v.tangent.x) && std::isfinite(v.bitangent.y) && std::isfinite(v.normal.z));
        EXPECT_NEAR(ObjLength(v.normal), 1.0f, 1e-4f);
        EXPECT_NEAR(ObjLength(v.tangent), 1.0f, 1e-4f);
        EXPECT_NEAR(ObjLength(v.bitangent), 1.0f, 1e-4f);
    }
}
}   // namespace

TEST(WavefrontOBJReader, ShapesAreCentredOnTheirOwnCentroids)
{
    const std::vector<WavefrontShape> shapes = ReadFixtureShapes("two_shapes.obj");
    ASSERT_EQ(shapes.size(), 2u);
    const WavefrontShape& body = shapes[0];
    const WavefrontShape& head = shapes[1];
    EXPECT_EQ(body.name, L"Body");
    EXPECT_EQ(head.name, L"Head");

    // Body: the square (1..3, 2..4) at z 3.
    EXPECT_FLOAT_EQ(body.centroid.x, 2.0f);
    EXPECT_FLOAT_EQ(body.centroid.y, 3.0f);
    EXPECT_FLOAT_EQ(body.centroid.z, 3.0f);
    ASSERT_EQ(body.vertices.size(), 4u);
    ASSERT_EQ(body.indices.size(), 6u);
    // The first corner, (1, 2, 3) in the file, minus the centroid (2, 3, 3) gives (-1, -1, 0).
    // After centring, the corners sum to zero on every axis.
    EXPECT_EQ(body.vertices[0].position.x, -1.0f);
    EXPECT_EQ(body.vertices[0].position.y, -1.0f);
    EXPECT_EQ(body.vertices[0].position.z, 0.0f);
    float sumX = 0, sumY = 0, sumZ = 0;
    for (const Vertex& v : body.vertices)
    {
        sumX += v.position.x;
        sumY += v.position.y;
        sumZ += v.position.z;
    }
    EXPECT_FLOAT_EQ(sumX, 0.0f);
    EXPECT_FLOAT_EQ(sumY, 0.0f);
    EXPECT_FLOAT_EQ(sumZ, 0.0f);

    // Head: the triangle (0, 5, 0), (1, 5, 0), (0, 6, 0).
    EXPECT_FLOAT_EQ(head.centroid.x, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(head.centroid.y, 16.0f / 3.0f);
    EXPECT_FLOAT_EQ(head.centroid.z, 0.0f);
    ASSERT_EQ(head.vertices.size(), 3u);
    EXPECT_EQ(head.indices, (std::vector<uint32_t>{0, 1, 2}));
    // Normals and texture coordinates come from the file.
    EXPECT_EQ(head.vertices[0].normal.z, -1.0f);
    EXPECT_EQ(head.vertices[1].uv.x, 0.0f);
    EXPECT_EQ(head.vertices[1].uv.y, 0.0f);
    ExpectUnitFrames(body);
    ExpectUnitFrames(head);
}

TEST(WavefrontOBJReader, ShapeWithoutNormalsGetsFaceNormals)
{
    const std::vector<WavefrontShape> shapes = ReadFixtureShapes("no_normals.obj");
    ASSERT_EQ(shapes.size(), 1u);
    ExpectUnitFrames(shapes[0]);
    // The plate lies in y = 0; the normal of its triangles is tangent x bitangent.
    for (const Vertex& v : shapes[0].vertices)
    {
        // A plate in y = 0 has a normal of plus or minus y, and that y must also match the y of
        // tangent cross bitangent, which ties the frame's handedness to the normal.
        EXPECT_NEAR(std::fabs(v.normal.y), 1.0f, 1e-5f);
        const XMFLOAT3 cross(v.tangent.y * v.bitangent.z - v.tangent.z * v.bitangent.y,
                             v.tangent.z * v.bitangent.x - v.tangent.x * v.bitangent.z,
                             v.tangent.x * v.bitangent.y - v.tangent.y * v.bitangent.x);
        EXPECT_NEAR(cross.y, v.normal.y, 1e-5f);
    }
}

TEST(WavefrontOBJReader, ShapeWithoutTextureCoordinatesGetsZeroUvAndValidFrames)
{
    const std::vector<WavefrontShape> shapes = ReadFixtureShapes("no_uvs.obj");
    ASSERT_EQ(shapes.size(), 1u);
    const WavefrontShape& bare = shapes[0];
    EXPECT_EQ(bare.vertices.size(), 4u);
    // Twelve indices are four triangles over four shared vertices. The centroid x of 0.5 comes
    // from the file's positions.
    EXPECT_EQ(bare.indices.size(), 12u);
    for (const Vertex& v : bare.vertices)
    {
        EXPECT_EQ(v.uv.x, 0.0f);
        EXPECT_EQ(v.uv.y, 0.0f);
    }
    ExpectUnitFrames(bare);
    EXPECT_FLOAT_EQ(bare.centroid.x, 0.5f);
}

TEST(WavefrontOBJReader, PolygonsAreSplitIntoTriangles)
{
    const std::vector<WavefrontShape> shapes = ReadFixtureShapes("quads.obj");
    ASSERT_EQ(shapes.size(), 1u);
    // The four-vertex polygon becomes two triangles, six indices, with no extra vertices.
    EXPECT_EQ(shapes[0].indices.size(), 6u);
    EXPECT_EQ(shapes[0].vertices.size(), 4u);
}

TEST(WavefrontOBJReader, MissingFileFails)
{
    // The vector starts with one shape, so that a failed read can be seen to clear it.
    std::vector<WavefrontShape> shapes(1);
    EXPECT_FALSE(WavefrontOBJReader::ReadFile(TestDataPath("resources/missing.obj"), shapes));
    EXPECT_TRUE(shapes.empty());
}

class MalformedOBJ : public ::testing::TestWithParam<const char*>
{
};

TEST_P(MalformedOBJ, ShapeIsLeftOutWithAWarning)
{
    const int warningsBefore = Debug::GetWarningCount();
    std::vector<WavefrontShape> shapes;
    // The return value is not checked here; what matters is that the shape is left out and the
    // warning count rises.
    WavefrontOBJReader::ReadFile(TestDataPath(std::string("resources/") + GetParam()), shapes);
    EXPECT_TRUE(shapes.empty());
    EXPECT_GT(Debug::GetWarningCount(), warningsBefore);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, MalformedOBJ,
                         ::testing::Values("bad_position_index.obj", "bad_normal_index.obj", "bad_uv_index.obj",
                                           "negative_index.obj", "no_faces.obj", "huge_position.obj"),
                         [](const ::testing::TestParamInfo<const char*>& info)
                         {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

TEST(WavefrontOBJReader, GoodShapeSurvivesABadNeighbour)
{
    // Bad's face uses position 7 while only three positions exist, so Bad is dropped. ReadStream
    // still succeeds and keeps Good.
    std::istringstream text("o Good\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\no Bad\nf 1 2 7\n");
    std::vector<WavefrontShape> shapes;
    ASSERT_TRUE(WavefrontOBJReader::ReadStream(text, "memory", shapes));
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].name, L"Good");
}
