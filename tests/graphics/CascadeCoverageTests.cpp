// Which shadow casters an earlier cascade serves (or write nothing), on hand-made cascade boxes. The light shines
// straight down (or at 45 degrees); each box is given by its edges in light space, and the
// expectations follow from where the caster's shadow can fall on the floor.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "graphics/CascadeCoverage.h"
#include "scene/CascadeLightSource.h"

using namespace DirectX;

namespace
{
constexpr uint32_t kResolution = 256;

// Edges in light space: x and y across the light, z along it (the way the light travels).
struct Edges
{
    float left, right, bottom, top, zNear, zFar;
};

// The cascade the lit surfaces read: clip x = lx * sx + tx in [-1, 1], depth lz * sz + tz in
// [0, 1] with zNear at 1 and zFar at 0.
ShadowCascade CascadeOf(const Edges& e)
{
    ShadowCascade cascade;
    const float sx = 2.0f / (e.right - e.left);
    const float sy = 2.0f / (e.top - e.bottom);
    const float sz = -1.0f / (e.zFar - e.zNear);
    cascade.scale = XMFLOAT3(sx, sy, sz);
    cascade.bias = XMFLOAT3(-sx * e.left - 1.0f, -sy * e.bottom - 1.0f, -sz * e.zFar);
    return cascade;
}

// Four nested boxes, texel edges 1/16, 1/4, 1/2 and 1 world unit at 256 texels. In the straight
// down light, light z is minus the world height: cascade 0 reaches from height 20 down to -2,
// cascade 1 to -4, cascade 2 to -8, cascade 3 to -16.
std::vector<ShadowCascade> NestedCascades()
{
    return {CascadeOf({-8, 8, -8, 8, -20, 2}), CascadeOf({-32, 32, -32, 32, -40, 4}),
            CascadeOf({-64, 64, -64, 64, -60, 8}), CascadeOf({-128, 128, -128, 128, -80, 16})};
}

// Rows r, u, f of the light's basis.
XMFLOAT4X4 Basis(const XMFLOAT3& r, const XMFLOAT3& u, const XMFLOAT3& f)
{
    return XMFLOAT4X4(r.x, r.y, r.z, 0, u.x, u.y, u.z, 0, f.x, f.y, f.z, 0, 0, 0, 0, 1);
}

const float kHalf = std::sqrt(0.5f);
// Straight down: light x = world x, light y = -world z, light z = -world y.
const XMFLOAT4X4 kDown = Basis({1, 0, 0}, {0, 0, -1}, {0, -1, 0});
// 45 degrees down towards +x.
const XMFLOAT4X4 kSlant = Basis({kHalf, kHalf, 0}, {0, 0, 1}, {kHalf, -kHalf, 0});

enum class Receivers
{
    FloorAtZero,       // a 60 x 60 floor at height 0
    FloorAtMinusFive,  // the same floor at height -5
    FloorAndUnknown,   // the floor at 0 and something of unknown extent
    None,
};

struct Case
{
    const char* name;
    XMFLOAT4X4 basis;
    Receivers receivers;
    XMFLOAT3 centre;
    float radius;
    int firstReadElsewhere;
    bool skipped[4];   // expected CanSkip for cascades 0..3
};

const Case kCases[] = {
    // A unit sphere 1.5 above the floor, in the middle of cascade 0: its shadow on the floor
    // (height 0, light z 0) lies well inside cascade 0's box, 8 across and down to light z 2.
    {"well inside cascade 0", kDown, Receivers::FloorAtZero, {0, 1.5f, 0}, 1.0f, 8, {false, true, true, true}},
    // The same at x = 7.5: it reaches x = 8.5, past cascade 0's edge at 8, so cascade 1 must have
    // it; cascades 2 and 3 are served by cascade 1 (edge 32).
    {"straddling cascade 0's edge", kDown, Receivers::FloorAtZero, {7.5f, 1.5f, 0}, 1.0f, 8,
     {false, false, true, true}},
    // The floor at height -5 (light z 5): the shadow falls below cascade 0 (z 2) and cascade 1
    // (z 4); only cascade 2 (z 8) holds it, which serves cascade 3.
    {"shadow below cascade 0's depth range", kDown, Receivers::FloorAtMinusFive, {0, 1.5f, 0}, 1.0f, 8,
     {false, false, false, true}},
    // A unit sphere 4 below the floor (light z 3 to 5) lies past cascade 0's far end at 2: its
    // depth clamps to the cleared value and it writes nothing there. The floor above it is out of
    // its shadow's way, so what it can darken lies within its own reach: past 2, in cascade 1 (to 4),
    // which serves cascades 2 and 3.
    {"past cascade 0's far end", kDown, Receivers::FloorAtZero, {0, -4.0f, 0}, 1.0f, 8, {true, false, true, true}},
    // A receiver of unknown extent could be anywhere the shadow goes: nothing is skipped.
    {"a receiver of unknown extent", kDown, Receivers::FloorAndUnknown, {0, 1.5f, 0}, 1.0f, 8,
     {false, false, false, false}},
    // No receivers known at all: nothing is skipped either.
    {"no receivers", kDown, Receivers::None, {0, 1.5f, 0}, 1.0f, 8, {false, false, false, false}},
    // Cascades 2 and 3 are also read in the air: only cascade 1 may leave the caster out.
    {"cascades read elsewhere", kDown, Receivers::FloorAtZero, {0, 1.5f, 0}, 1.0f, 2, {false, true, false, false}},
    // At 45 degrees the sphere's centre lies at light z -1.06 and its shadow reaches the floor up
    // to (1.5 + 1 x 0.707) / 0.707 = 3.12 further along the light: light z 2.06, past cascade 0's
    // 2. Cascade 1 (to 4) serves cascade 2; cascade 3's texels are 1 wide, and the 3.5 units of
    // margin they add across the light carry the reach along it past 4: cascade 2 serves it.
    {"a slanting light's longer shadow", kSlant, Receivers::FloorAtZero, {0, 1.5f, 0}, 1.0f, 8,
     {false, false, true, true}},
};

class CascadeCoverageTable : public ::testing::TestWithParam<Case>
{
};

TEST_P(CascadeCoverageTable, SkipsExactlyWhereAnEarlierCascadeHoldsTheWholeShadowOrNothingIsWritten)
{
    const Case& row = GetParam();
    CascadeCoverage coverage(NestedCascades(), row.basis, kResolution, row.firstReadElsewhere);
    switch (row.receivers)
    {
    case Receivers::FloorAtZero:
        coverage.AddReceiver({-30, 0, -30}, {30, 0, 30});
        break;
    case Receivers::FloorAtMinusFive:
        coverage.AddReceiver({-30, -5, -30}, {30, -5, 30});
        break;
    case Receivers::FloorAndUnknown:
        coverage.AddReceiver({-30, 0, -30}, {30, 0, 30});
        coverage.AddUnknownReceiver();
        break;
    case Receivers::None:
        break;
    }
    for (int cascade = 0; cascade < 4; ++cascade)
        EXPECT_EQ(coverage.CanSkip(row.centre, row.radius, cascade), row.skipped[cascade]) << "cascade " << cascade;
}

INSTANTIATE_TEST_SUITE_P(Casters, CascadeCoverageTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info)
                         {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// A box given as infinite edges is of unknown extent; a receiver box that stops short of the
// shadow's end does not extend it: the floor at -5 is what decides, not a cube above it.
TEST(CascadeCoverage, TheLowestReceiverDecidesHowFarTheShadowReaches)
{
    CascadeCoverage coverage(NestedCascades(), kDown, kResolution, 8);
    coverage.AddReceiver({-1, 0.5f, -1}, {1, 2.5f, 1});
    EXPECT_TRUE(coverage.IsCovered({0, 1.5f, 0}, 1.0f, 1));
    coverage.AddReceiver({-30, -5, -30}, {30, -5, 30});
    EXPECT_FALSE(coverage.IsCovered({0, 1.5f, 0}, 1.0f, 1));
    EXPECT_TRUE(coverage.IsCovered({0, 1.5f, 0}, 1.0f, 3));
    coverage.AddReceiver({-1, -INFINITY, -1}, {1, 0, 1});
    EXPECT_FALSE(coverage.IsCovered({0, 1.5f, 0}, 1.0f, 3));
}
}   // namespace
