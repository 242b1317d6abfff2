/*
 * Checks Vertex::ComputeTangentFrame, which fills tangent, bitangent and normal of three vertices
 * from their positions and uv. The tests fix these rules: tangent and bitangent follow the u and v
 * directions, and the tangent is flipped to agree with the bitangent. When the first normal is
 * zero, all three take the face normal (b - a) x (c - a); otherwise only zero normals are
 * replaced. Degenerate uv or positions must still give unit, mutually perpendicular normal and
 * tangent.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>

#include "graphics/Vertex.h"

using DirectX::XMFLOAT2;
using DirectX::XMFLOAT3;

namespace
{
// Tangent and bitangent start zeroed, so every frame value checked afterwards was set by
// ComputeTangentFrame.
Vertex Make(XMFLOAT3 position, XMFLOAT2 uv, XMFLOAT3 normal = XMFLOAT3(0, 0, 0))
{
    Vertex v{};
    v.position = position;
    v.uv = uv;
    v.normal = normal;
    return v;
}

std::string VertexTestName(const char* label)
{
    std::string name;
    for (const char* p = label; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

float VertexLength(const XMFLOAT3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

float Dot(const XMFLOAT3& a, const XMFLOAT3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

void ExpectNear(const XMFLOAT3& actual, const XMFLOAT3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// A NaN length fails EXPECT_NEAR, so this check also catches non-finite frames. Only normal and
// tangent are checked for perpendicularity.
void ExpectUnitFrame(const Vertex& v)
{
    EXPECT_NEAR(VertexLength(v.normal), 1.0f, 1e-4f);
    EXPECT_NEAR(VertexLength(v.tangent), 1.0f, 1e-4f);
    EXPECT_NEAR(VertexLength(v.bitangent), 1.0f, 1e-4f);
    EXPECT_NEAR(Dot(v.normal, v.tangent), 0.0f, 1e-4f);
}
}   // namespace

TEST(Vertex, RightTriangleGetsAxisFrame)
{
    const XMFLOAT3 n(0, 0, 1);
    // u grows along x and v along y, so the tangent is +x and the bitangent is +y; the given
    // normal +z is kept as it is.
    Vertex a = Make({0, 0, 0}, {0, 0}, n), b = Make({1, 0, 0}, {1, 0}, n), c = Make({0, 1, 0}, {0, 1}, n);
    Vertex::ComputeTangentFrame(a, b, c);
    for (const Vertex* v : {&a, &b, &c})
    {
        ExpectNear(v->tangent, XMFLOAT3(1, 0, 0));
        ExpectNear(v->bitangent, XMFLOAT3(0, 1, 0));
        ExpectNear(v->normal, n);
    }
}

TEST(Vertex, ZeroFirstNormalTakesTangentCrossBitangent)
{
    Vertex a = Make({0, 0, 0}, {0, 0}), b = Make({1, 0, 0}, {1, 0}, {5, 5, 5}), c = Make({0, 1, 0}, {0, 1}, {1, 1, 1});
    // Here the face normal is (1,0,0) x (0,1,0) = (0,0,1). Although b and c have non-zero normals,
    // they are replaced as well because a's normal is zero.
    Vertex::ComputeTangentFrame(a, b, c);
    // Only a's normal is tested; all three take the face normal.
    for (const Vertex* v : {&a, &b, &c})
        ExpectNear(v->normal, XMFLOAT3(0, 0, 1));
}

TEST(Vertex, NonZeroNormalsAreKeptAndZeroNormalsTakeTheFaceNormal)
{
    Vertex a = Make({0, 0, 0}, {0, 0}, {0, 0, 2}), b = Make({1, 0, 0}, {1, 0}, {0, 0, 0}),
           c = Make({0, 1, 0}, {0, 1}, {0, 1, 0});
    // With a's normal non-zero, each vertex is handled on its own: a and c keep theirs, and b gets
    // the unit face normal. a's normal of length 2 is not normalized.
    Vertex::ComputeTangentFrame(a, b, c);
    ExpectNear(a.normal, XMFLOAT3(0, 0, 2));
    ExpectNear(b.normal, XMFLOAT3(0, 0, 1));
    ExpectNear(c.normal, XMFLOAT3(0, 1, 0));
}

TEST(Vertex, TangentIsTurnedToAgreeWithBitangent)
{
    const XMFLOAT3 n(0, 0, 1);
    // u runs against x, so the raw tangent is -x; with bitangent +y it is turned to +x.
    Vertex a = Make({0, 0, 0}, {1, 0}, n), b = Make({1, 0, 0}, {0, 0}, n), c = Make({0, 1, 0}, {1, 1}, n);
    Vertex::ComputeTangentFrame(a, b, c);
    ExpectNear(a.bitangent, XMFLOAT3(0, 1, 0));
    ExpectNear(a.tangent, XMFLOAT3(1, 0, 0));
}

struct DegenerateCase
{
    const char* label;
    XMFLOAT3 pa, pb, pc;
    XMFLOAT2 ua, ub, uc;
    XMFLOAT3 normal;
};

class DegenerateTriangle : public ::testing::TestWithParam<DegenerateCase>
{
};

TEST_P(DegenerateTriangle, GetsFiniteUnitFrame)
{
    const DegenerateCase& c = GetParam();
    // The same normal goes to all three vertices, so a zero entry in a case exercises the
    // face-normal fallback.
    Vertex a = Make(c.pa, c.ua, c.normal), b = Make(c.pb, c.ub, c.normal), cc = Make(c.pc, c.uc, c.normal);
    Vertex::ComputeTangentFrame(a, b, cc);
    for (const Vertex* v : {&a, &b, &cc})
    {
        // The trace names the failing case on every expectation inside ExpectUnitFrame.
        SCOPED_TRACE(c.label);
        ExpectUnitFrame(*v);
    }
}

// The cases cover all-zero uv, uv along one line, all positions equal, everything equal, and a
// given normal parallel to the u direction, which forces the tangent to be made perpendicular to
// it.
INSTANTIATE_TEST_SUITE_P(
    Cases, DegenerateTriangle,
    ::testing::Values(
        DegenerateCase{"all uv zero, no normal", {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0}, {0, 0}, {0, 0}, {0, 0, 0}},
        DegenerateCase{"all uv zero, with normal", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0, 1}},
        DegenerateCase{"uv on a line", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0}, {1, 1}, {2, 2}, {0, 0, 0}},
        DegenerateCase{"collapsed positions", {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {0, 0}, {1, 0}, {0, 1}, {0, 0, 0}},
        DegenerateCase{"collapsed everything", {2, 0, 0}, {2, 0, 0}, {2, 0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0, 0}},
        DegenerateCase{"tangent along normal", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0}, {1, 0}, {0, 1}, {1, 0, 0}}),
    [](const ::testing::TestParamInfo<DegenerateCase>& info) { return VertexTestName(info.param.label); });

TEST(Vertex, DegenerateFaceNormalFollowsWinding)
{
    // All uv are zero, so the normal can only come from positions; swapping b and c flips it.
    Vertex a = Make({0, 0, 0}, {0, 0}), b = Make({0, 1, 0}, {0, 0}), c = Make({1, 0, 0}, {0, 0});
    Vertex::ComputeTangentFrame(a, b, c);
    // (b - a) x (c - a) for this winding points along -z.
    ExpectNear(a.normal, XMFLOAT3(0, 0, -1));
}
