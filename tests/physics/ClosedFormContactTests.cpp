// The closed-form contacts of spheres, capsules and a sphere against a box, against the analytic
// answer and against the general support-function path (GJK and EPA) on the same pairs.
#include "core/Random.h"
#include "physics/BinaryCollider.h"
#include "physics/CapsuleCollider.h"
#include "physics/CollisionSystem.h"
#include "physics/OBBCollider.h"
#include "physics/SphereCollider.h"
#include "tests/physics/PhysicsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace DirectX;

namespace
{
const XMFLOAT4 kIdentity(0.0f, 0.0f, 0.0f, 1.0f);

using Maker = std::function<ICollideable*(TestObject&)>;

Maker Sphere(float radius)
{
    return [radius](TestObject& o) { return o.Add<SphereCollider>(radius, false); };
}
Maker Box(XMFLOAT3 halfExtents)
{
    return [halfExtents](TestObject& o) { return o.Add<OBBCollider>(halfExtents, false); };
}
Maker Capsule(float height, float radius)
{
    return [height, radius](TestObject& o) { return o.Add<CapsuleCollider>(height, radius); };
}
Maker Slab(float height)
{
    return [height](TestObject& o) { return o.Add<BinaryCollider>(XMFLOAT3(0.0f, 1.0f, 0.0f), height); };
}

struct Placed
{
    std::unique_ptr<TestObject> owner;
    ICollideable* collider = nullptr;
};

Placed Place(const XMFLOAT3& position, const XMFLOAT4& rotation, const Maker& make,
             const XMFLOAT3& scale = XMFLOAT3(1.0f, 1.0f, 1.0f))
{
    Placed placed;
    placed.owner = std::make_unique<TestObject>(position, rotation, scale);
    placed.collider = make(*placed.owner);
    return placed;
}

XMFLOAT4 AxisAngle(float x, float y, float z, float angle)
{
    XMFLOAT4 q;
    XMStoreFloat4(&q, XMQuaternionRotationAxis(XMVector3Normalize(XMVectorSet(x, y, z, 0.0f)), angle));
    return q;
}

XMFLOAT4 RandomRotation(const char* stream)
{
    XMFLOAT4 q;
    XMStoreFloat4(&q,
                  XMQuaternionNormalize(XMVectorSet(Random::NextSignedFloat(stream), Random::NextSignedFloat(stream),
                                                    Random::NextSignedFloat(stream), Random::NextSignedFloat(stream))));
    return q;
}

XMFLOAT3 Difference(const XMFLOAT3& a, const XMFLOAT3& b)
{
    return XMFLOAT3(a.x - b.x, a.y - b.y, a.z - b.z);
}

XMFLOAT3 Scaled(const XMFLOAT3& v, float s)
{
    return XMFLOAT3(v.x * s, v.y * s, v.z * s);
}

// Tolerances of the general path on curved contacts: the polytope's faces near the contact are only
// so small. Its depth is the more exact (it varies with the square of a normal's error).
constexpr float kDepthTolerance = 0.003f;
constexpr float kNormalTolerance = 0.05f;
constexpr float kPointTolerance = 0.05f;
// The general path is compared on overlaps up to this deep (world units); deeper, the polytope's
// answer wanders off further than the tolerances above.
constexpr float kComparedDepth = 0.35f;

// The closed form decides the pair, and the general path finds the same contact within its tolerance.
// On a box's face the general path's point lies anywhere on the face's patch of its polytope, so
// points are compared only where both are unique in its eyes too.
void ExpectClosedFormMatchesGeneralPath(ICollideable* a, ICollideable* b, bool comparePoints = true)
{
    CollisionInfo closed;
    bool intersects = false;
    ASSERT_TRUE(CollisionSystem::IntersectClosedForm(a, b, closed, intersects)) << "a closed form decides the pair";
    CollisionInfo general;
    const bool generalIntersects = CollisionSystem::IntersectBySupport(a, b, general);
    ASSERT_EQ(intersects, generalIntersects);
    CollisionInfo dispatched;
    EXPECT_EQ(CollisionSystem::Intersect(a, b, dispatched), intersects);
    if (!intersects)
        return;
    EXPECT_EQ(std::memcmp(&dispatched, &closed, sizeof(closed)), 0) << "the narrow phase takes the closed form";
    EXPECT_NEAR(closed.depth, general.depth, kDepthTolerance);
    EXPECT_TRUE(Near3(closed.normal, general.normal, kNormalTolerance));
    if (comparePoints)
    {
        EXPECT_TRUE(Near3(closed.pointA, general.pointA, kPointTolerance));
        EXPECT_TRUE(Near3(closed.pointB, general.pointB, kPointTolerance));
    }
    // The record's own rules: points depth apart along the normal, tangents completing the basis.
    EXPECT_TRUE(Near3(Difference(closed.pointB, closed.pointA), Scaled(closed.normal, closed.depth), 1e-5f));
    const XMVECTOR n = XMLoadFloat3(&closed.normal);
    EXPECT_NEAR(XMVectorGetX(XMVector3Length(n)), 1.0f, 1e-6f);
    EXPECT_NEAR(XMVectorGetX(XMVector3Dot(n, XMLoadFloat3(&closed.tangent1))), 0.0f, 1e-6f);
    XMFLOAT3 t2;
    XMStoreFloat3(&t2, XMVector3Cross(n, XMLoadFloat3(&closed.tangent1)));
    EXPECT_TRUE(Near3(closed.tangent2, t2, 1e-6f));
}

struct ClosedCase
{
    std::string name;
    XMFLOAT3 positionA;
    XMFLOAT4 rotationA;
    Maker shapeA;
    XMFLOAT3 positionB;
    XMFLOAT4 rotationB;
    Maker shapeB;
    bool intersects;
    // The analytic contact when they intersect.
    XMFLOAT3 normal;
    float depth;
    XMFLOAT3 pointA;
    XMFLOAT3 pointB;
};

void PrintTo(const ClosedCase& c, std::ostream* out)
{
    *out << c.name;
}

std::vector<ClosedCase> ClosedCases()
{
    const float s = std::sqrt(0.5f);
    // A capsule turned a quarter about z lies along x; one turned an eighth about x leans towards +z.
    const XMFLOAT4 alongX = AxisAngle(0, 0, 1, XM_PIDIV2);
    const XMFLOAT4 leaning = AxisAngle(1, 0, 0, XM_PIDIV4);
    return {
        {"SphereSphereOblique",
         {1.0f, 1.0f, 0.5f},
         kIdentity,
         Sphere(0.75f),
         {0.0f, 0.0f, 0.5f},
         kIdentity,
         Sphere(0.75f),
         true,
         {s, s, 0},
         1.5f - std::sqrt(2.0f),
         {1.0f - 0.75f * s, 1.0f - 0.75f * s, 0.5f},
         {0.75f * s, 0.75f * s, 0.5f}},
        {"SphereSphereApart",
         {2.0f, 0.0f, 0.0f},
         kIdentity,
         Sphere(0.5f),
         {0.0f, 0.0f, 0.0f},
         kIdentity,
         Sphere(1.4f),
         false,
         {},
         0,
         {},
         {}},
        {"CapsuleSphereLeaningCap",
         {0.0f, 0.0f, 0.0f},
         leaning,
         Capsule(0.7f, 0.5f),
         {0.0f, 1.0f, 1.0f},
         kIdentity,
         Sphere(0.5f),
         true,
         {0, -s, -s},
         1.0f - (std::sqrt(2.0f) - 0.7f),
         {0, 1.2f * s, 1.2f * s},
         {}},
        {"CapsuleCapsuleSkew",
         {0.0f, 0.3f, 0.0f},
         alongX,
         Capsule(0.7f, 0.5f),
         {0.5f, -0.5f, 0.0f},
         AxisAngle(1, 0, 0, XM_PIDIV2),
         Capsule(0.7f, 0.5f),
         true,
         {0, 1, 0},
         0.2f,
         {0.5f, -0.2f, 0.0f},
         {0.5f, 0.0f, 0.0f}},
        {"CapsuleCapsuleEndToEnd",
         {0.0f, 2.3f, 0.0f},
         kIdentity,
         Capsule(0.7f, 0.5f),
         {0.0f, 0.0f, 0.0f},
         kIdentity,
         Capsule(0.7f, 0.5f),
         true,
         {0, 1, 0},
         0.1f,
         {0, 1.1f, 0},
         {0, 1.2f, 0}},
        {"CapsuleCapsuleApart",
         {1.05f, 0.0f, 0.0f},
         kIdentity,
         Capsule(0.7f, 0.5f),
         {0.0f, 0.0f, 0.0f},
         kIdentity,
         Capsule(0.7f, 0.5f),
         false,
         {},
         0,
         {},
         {}},
        {"SphereTurnedBoxFace",
         {0.0f, 0.0f, 1.8f},
         kIdentity,
         Sphere(0.5f),
         {0.0f, 0.0f, 0.0f},
         AxisAngle(0, 0, 1, 0.7f),
         Box({1.0f, 0.5f, 1.5f}),
         true,
         {0, 0, 1},
         0.2f,
         {0, 0, 1.3f},
         {0, 0, 1.5f}},
        {"BoxSphereCorner",
         {0.0f, 0.0f, 0.0f},
         kIdentity,
         Box({0.5f, 0.5f, 0.5f}),
         {0.7f, 0.7f, 0.7f},
         kIdentity,
         Sphere(0.4f),
         true,
         {-1.0f / std::sqrt(3.0f), -1.0f / std::sqrt(3.0f), -1.0f / std::sqrt(3.0f)},
         0.4f - std::sqrt(0.12f),
         {0.5f, 0.5f, 0.5f},
         {}},
        {"SphereBoxApartOverTheEdge",
         {0.9f, 0.9f, 0.0f},
         kIdentity,
         Sphere(0.5f),
         {0.0f, 0.0f, 0.0f},
         kIdentity,
         Box({0.5f, 0.5f, 0.5f}),
         false,
         {},
         0,
         {},
         {}},
        {"SphereSunkIntoTheSlab",
         {3.0f, 0.35f, -2.0f},
         kIdentity,
         Sphere(0.5f),
         {0.0f, 0.0f, 0.0f},
         kIdentity,
         Slab(0.0f),
         true,
         {0, 1, 0},
         0.15f,
         {3.0f, -0.15f, -2.0f},
         {}},
        {"SphereAboveTheSlab",
         {3.0f, 1.05f, -2.0f},
         kIdentity,
         Sphere(0.5f),
         {0.0f, 0.0f, 0.0f},
         kIdentity,
         Slab(0.5f),
         false,
         {},
         0,
         {},
         {}},
        {"BoxBoxApartAcrossAFace",
         {1.05f, 0.0f, 0.0f},
         kIdentity,
         Box({0.5f, 0.5f, 0.5f}),
         {0.0f, 0.0f, 0.0f},
         kIdentity,
         Box({0.5f, 0.5f, 0.5f}),
         false,
         {},
         0,
         {},
         {}},
        // Edge over crossed edge: only the crossing of the two edges shows the gap.
        {"BoxBoxApartAcrossCrossedEdges",
         {0.0f, 1.45f, 0.0f},
         AxisAngle(0, 0, 1, XM_PIDIV4),
         Box({0.5f, 0.5f, 0.5f}),
         {0.0f, 0.0f, 0.0f},
         AxisAngle(1, 0, 0, XM_PIDIV4),
         Box({0.5f, 0.5f, 0.5f}),
         false,
         {},
         0,
         {},
         {}},
        // Beside a vertical edge: no face normal of the box and no crossing with the core shows the
        // gap, only the distance of the core from the edge (0.57 against the radius 0.5).
        {"CapsuleBoxApartBesideAnEdge",
         {0.9f, 0.0f, 0.9f},
         kIdentity,
         Capsule(0.7f, 0.5f),
         {0.0f, 0.0f, 0.0f},
         kIdentity,
         Box({0.5f, 0.5f, 0.5f}),
         false,
         {},
         0,
         {},
         {}},
        {"CapsuleBoxApartAboveTheBox",
         {0.0f, 2.3f, 0.0f},
         kIdentity,
         Capsule(0.7f, 0.5f),
         {0.0f, 0.0f, 0.0f},
         AxisAngle(0, 1, 0, 0.5f),
         Box({0.5f, 0.5f, 0.5f}),
         false,
         {},
         0,
         {},
         {}},
    };
}

class ClosedFormContact : public ::testing::TestWithParam<ClosedCase>
{
protected:
    void SetUp() override { Random::SeedWith("General", 5150); }
};
}   // namespace

TEST_P(ClosedFormContact, GivesTheAnalyticContactAndAgreesWithTheGeneralPath)
{
    const ClosedCase& c = GetParam();
    Placed a = Place(c.positionA, c.rotationA, c.shapeA);
    Placed b = Place(c.positionB, c.rotationB, c.shapeB);
    CollisionInfo info;
    bool intersects = false;
    ASSERT_TRUE(CollisionSystem::IntersectClosedForm(a.collider, b.collider, info, intersects));
    ASSERT_EQ(intersects, c.intersects);
    if (c.intersects)
    {
        EXPECT_NEAR(info.depth, c.depth, 1e-5f);
        EXPECT_TRUE(Near3(info.normal, c.normal, 1e-5f));
        EXPECT_TRUE(Near3(info.pointA, c.pointA, 1e-5f));
        // Point B follows from point A, the normal and the depth.
        EXPECT_TRUE(Near3(info.pointB,
                          XMFLOAT3(c.pointA.x + c.normal.x * c.depth, c.pointA.y + c.normal.y * c.depth,
                                   c.pointA.z + c.normal.z * c.depth),
                          1e-5f));
    }
    {
        SCOPED_TRACE("A against B");
        ExpectClosedFormMatchesGeneralPath(a.collider, b.collider);
    }
    {
        SCOPED_TRACE("B against A");
        ExpectClosedFormMatchesGeneralPath(b.collider, a.collider);
    }
    // Turned round, the record is the mirrored one.
    CollisionInfo reverse;
    ASSERT_TRUE(CollisionSystem::IntersectClosedForm(b.collider, a.collider, reverse, intersects));
    ASSERT_EQ(intersects, c.intersects);
    if (c.intersects)
    {
        CollisionInfo mirrored = info;
        mirrored.Mirror();
        EXPECT_NEAR(reverse.depth, mirrored.depth, 1e-5f);
        EXPECT_TRUE(Near3(reverse.normal, mirrored.normal, 1e-5f));
        EXPECT_TRUE(Near3(reverse.pointA, mirrored.pointA, 1e-5f));
        EXPECT_TRUE(Near3(reverse.pointB, mirrored.pointB, 1e-5f));
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, ClosedFormContact, ::testing::ValuesIn(ClosedCases()),
                         [](const ::testing::TestParamInfo<ClosedCase>& info) { return info.param.name; });

namespace
{
struct RandomFamily
{
    std::string name;
    Maker shapeA;
    Maker shapeB;
    // Centres are drawn within this distance of each other along each axis.
    float spread;
    // Only separations are decided in closed form (boxes against boxes and capsules).
    bool separationsOnly;
    // A box takes part: its contact points are compared analytically only.
    bool hasBox;
};

void PrintTo(const RandomFamily& f, std::ostream* out)
{
    *out << f.name;
}

class ClosedFormAgainstGeneralPath : public ::testing::TestWithParam<RandomFamily>
{
};
}   // namespace

// Random placements and turns, scaled owners among them: wherever the closed form decides, the
// general path finds the same contact, or none.
TEST_P(ClosedFormAgainstGeneralPath, AgreeOnRandomPlacements)
{
    const RandomFamily& family = GetParam();
    const char* stream = "ClosedFormTest";
    Random::SeedWith(stream, 8086);
    Random::SeedWith("General", 6502);
    int compared = 0;
    int intersecting = 0;
    for (int i = 0; i < 200; ++i)
    {
        SCOPED_TRACE("placement " + std::to_string(i));
        const XMFLOAT3 offset(family.spread * Random::NextSignedFloat(stream),
                              family.spread * Random::NextSignedFloat(stream),
                              family.spread * Random::NextSignedFloat(stream));
        const float uniform = 0.75f + 0.5f * Random::NextFloat(stream);
        Placed a = Place(XMFLOAT3(3.0f + offset.x, -1.0f + offset.y, 2.0f + offset.z), RandomRotation(stream),
                         family.shapeA, XMFLOAT3(uniform, uniform, uniform));
        Placed b = Place(XMFLOAT3(3.0f, -1.0f, 2.0f), RandomRotation(stream), family.shapeB);
        CollisionInfo info;
        bool intersects = false;
        if (!CollisionSystem::IntersectClosedForm(a.collider, b.collider, info, intersects))
            continue;
        // Near-touching pairs are where the general path's tolerance decides; they say nothing here.
        if (intersects && (info.depth < 0.01f || info.depth > kComparedDepth))
            continue;
        ++compared;
        intersecting += intersects ? 1 : 0;
        ExpectClosedFormMatchesGeneralPath(a.collider, b.collider, !family.hasBox);
        if (HasFatalFailure())
            return;
    }
    if (family.separationsOnly)
    {
        EXPECT_GT(compared, 60) << "many placements are apart";
        EXPECT_EQ(intersecting, 0) << compared << " compared";
        return;
    }
    EXPECT_GT(compared, 100) << "most placements are decided in closed form";
    EXPECT_GT(intersecting, 30) << compared << " compared";
    EXPECT_LT(intersecting, compared) << "some placements are apart";
}

INSTANTIATE_TEST_SUITE_P(
    Families, ClosedFormAgainstGeneralPath,
    ::testing::Values(RandomFamily{"SphereSphere", Sphere(0.5f), Sphere(0.7f), 1.2f, false, false},
                      RandomFamily{"SphereCapsule", Sphere(0.5f), Capsule(0.7f, 0.5f), 1.0f, false, false},
                      RandomFamily{"CapsuleSphere", Capsule(0.7f, 0.5f), Sphere(0.4f), 1.0f, false, false},
                      RandomFamily{"CapsuleCapsule", Capsule(0.7f, 0.5f), Capsule(1.0f, 0.3f), 1.0f, false, false},
                      RandomFamily{"SphereBox", Sphere(0.5f), Box({0.5f, 0.3f, 0.8f}), 1.4f, false, true},
                      RandomFamily{"BoxSphere", Box({0.6f, 0.6f, 0.2f}), Sphere(0.45f), 1.3f, false, true},
                      RandomFamily{"BoxBox", Box({0.5f, 0.5f, 0.5f}), Box({0.7f, 0.2f, 0.4f}), 1.6f, true, true},
                      RandomFamily{"BoxCapsule", Box({0.5f, 0.5f, 0.5f}), Capsule(0.7f, 0.5f), 2.0f, true, true},
                      RandomFamily{"CapsuleBox", Capsule(0.7f, 0.5f), Box({0.3f, 0.6f, 0.5f}), 2.0f, true, true}),
    [](const ::testing::TestParamInfo<RandomFamily>& info) { return info.param.name; });

namespace
{
// A capsule of radius 0.5 and core half length 0.7 placed so that the nearest point of its core lies
// 0.5 + gap from the unit box at the origin, across the feature named.
struct CapsuleNearBox
{
    std::string name;
    XMFLOAT4 rotation;
    // The capsule's centre for a given gap.
    std::function<XMFLOAT3(float)> centre;
};

void PrintTo(const CapsuleNearBox& c, std::ostream* out)
{
    *out << c.name;
}

std::vector<CapsuleNearBox> CapsulesNearBox()
{
    const float r3 = 1.0f / std::sqrt(3.0f), r2 = 1.0f / std::sqrt(2.0f);
    const float tilt = XM_PI / 6.0f;
    return {
        // Lying along x over the top face.
        {"OverTheTopFace", AxisAngle(0, 0, 1, XM_PIDIV2), [](float gap) { return XMFLOAT3(0.2f, 1.0f + gap, 0.1f); }},
        // Lying along z beside the edge at x = y = 0.5.
        {"BesideAnEdge", AxisAngle(1, 0, 0, XM_PIDIV2),
         [r2](float gap)
         {
             const float d = (0.5f + gap) * r2;
             return XMFLOAT3(0.5f + d, 0.5f + d, 0.3f);
         }},
        // Upright, its lower end off the corner (0.5, 0.5, 0.5) along the diagonal.
        {"OffACorner", kIdentity,
         [r3](float gap)
         {
             const float d = (0.5f + gap) * r3;
             return XMFLOAT3(0.5f + d, 0.5f + d + 0.7f, 0.5f + d);
         }},
        // Leaning by 30 degrees, its lower end over the top face's middle.
        {"LeaningOverTheTopFace", AxisAngle(0, 0, 1, tilt),
         [tilt](float gap) { return XMFLOAT3(-0.7f * std::sin(tilt), 1.0f + gap + 0.7f * std::cos(tilt), 0.0f); }},
    };
}

class CapsuleNearABox : public ::testing::TestWithParam<CapsuleNearBox>
{
protected:
    void SetUp() override { Random::SeedWith("General", 1234); }
};
}   // namespace

// A gap of 2 cm is decided in closed form and agrees with the general path; an overlap of 2 cm is
// left to the general path, which finds it.
TEST_P(CapsuleNearABox, IsDecidedApartOnlyWhenItIs)
{
    const CapsuleNearBox& c = GetParam();
    Placed box = Place({0.0f, 0.0f, 0.0f}, kIdentity, Box({0.5f, 0.5f, 0.5f}));
    for (const float gap : {0.02f, -0.02f})
    {
        SCOPED_TRACE(gap > 0.0f ? "apart" : "overlapping");
        Placed capsule = Place(c.centre(gap), c.rotation, Capsule(0.7f, 0.5f));
        CollisionInfo info;
        bool intersects = true;
        const bool decidedAB = CollisionSystem::IntersectClosedForm(capsule.collider, box.collider, info, intersects);
        EXPECT_EQ(decidedAB, gap > 0.0f);
        if (decidedAB)
        {
            EXPECT_FALSE(intersects);
        }
        intersects = true;
        const bool decidedBA = CollisionSystem::IntersectClosedForm(box.collider, capsule.collider, info, intersects);
        EXPECT_EQ(decidedBA, gap > 0.0f);
        if (decidedBA)
        {
            EXPECT_FALSE(intersects);
        }

        CollisionInfo general;
        const bool generalMeets = CollisionSystem::IntersectBySupport(capsule.collider, box.collider, general);
        EXPECT_EQ(generalMeets, gap < 0.0f);
        if (generalMeets)
        {
            EXPECT_NEAR(general.depth, -gap, kDepthTolerance);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Features, CapsuleNearABox, ::testing::ValuesIn(CapsulesNearBox()),
                         [](const ::testing::TestParamInfo<CapsuleNearBox>& info) { return info.param.name; });

TEST(ClosedFormLimits, PairsWithoutAClosedFormAnswerGoToTheGeneralPath)
{
    Random::SeedWith("General", 4711);
    struct Case
    {
        std::string name;
        Placed a;
        Placed b;
    };
    Case cases[] = {
        {"a sphere whose centre lies in the box", Place({0.2f, 0.1f, 0.0f}, kIdentity, Sphere(0.5f)),
         Place({0.0f, 0.0f, 0.0f}, kIdentity, Box({1.0f, 1.0f, 1.0f}))},
        {"capsules whose cores cross", Place({0.0f, 0.0f, 0.0f}, AxisAngle(0, 0, 1, XM_PIDIV2), Capsule(0.7f, 0.5f)),
         Place({0.0f, 0.0f, 0.0f}, kIdentity, Capsule(0.7f, 0.5f))},
        {"box against box", Place({0.0f, 0.9f, 0.0f}, kIdentity, Box({0.5f, 0.5f, 0.5f})),
         Place({0.0f, 0.0f, 0.0f}, kIdentity, Box({0.5f, 0.5f, 0.5f}))},
        {"capsule against box", Place({0.0f, 1.5f, 0.0f}, kIdentity, Capsule(0.7f, 0.5f)),
         Place({0.0f, 0.0f, 0.0f}, kIdentity, Box({0.5f, 0.5f, 0.5f}))},
        {"a sphere over the slab's rim", Place({999.8f, 0.3f, 0.0f}, kIdentity, Sphere(0.5f)),
         Place({0.0f, 0.0f, 0.0f}, kIdentity, Slab(0.0f))},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CollisionInfo info;
        bool intersects = false;
        EXPECT_FALSE(CollisionSystem::IntersectClosedForm(c.a.collider, c.b.collider, info, intersects));
        EXPECT_FALSE(CollisionSystem::IntersectClosedForm(c.b.collider, c.a.collider, info, intersects));
        EXPECT_TRUE(CollisionSystem::Intersect(c.a.collider, c.b.collider, info)) << "the general path answers";
        EXPECT_GT(info.depth, 0.05f);
    }

    // Swept motion widens a shape along its path, which no closed form knows.
    Placed sweeping = Place({0.0f, 0.0f, 0.0f}, kIdentity, Sphere(0.5f));
    Placed still = Place({1.4f, 0.0f, 0.0f}, kIdentity, Sphere(0.5f));
    sweeping.collider->ToggleSweep();
    sweeping.owner->SetPosition(0.5f, 0.0f, 0.0f);
    sweeping.collider->FixedUpdate();
    CollisionInfo info;
    bool intersects = false;
    EXPECT_FALSE(CollisionSystem::IntersectClosedForm(sweeping.collider, still.collider, info, intersects));
    EXPECT_FALSE(CollisionSystem::IntersectClosedForm(still.collider, sweeping.collider, info, intersects));
    EXPECT_TRUE(CollisionSystem::Intersect(sweeping.collider, still.collider, info));
}

TEST(ClosedFormLimits, TheSlabRejectsOnlyShapesOutsideItsFaces)
{
    Random::SeedWith("General", 1999);
    TestObject floorOwner(XMFLOAT3(0.0f, 0.0f, 0.0f));
    BinaryCollider* slab = floorOwner.Add<BinaryCollider>(XMFLOAT3(0.0f, 1.0f, 0.0f), 0.0f);
    struct Spot
    {
        XMFLOAT3 position;
        bool meets;
    };
    // A turned box of half extents 0.5 reaches between 0.5 and 0.87 from its centre along any axis.
    const XMFLOAT4 turn = AxisAngle(1, 1, 0, 0.6f);
    const Spot spots[] = {{{0.0f, 0.5f, 0.0f}, true},      {{0.0f, 3.0f, 0.0f}, false},
                          {{999.5f, 0.0f, 0.0f}, true},    {{1001.5f, 0.0f, 0.0f}, false},
                          {{0.0f, 0.0f, -1001.5f}, false}, {{0.0f, -1002.0f, 0.0f}, false},
                          {{0.0f, -500.0f, 0.0f}, true}};
    for (const Spot& spot : spots)
    {
        SCOPED_TRACE("box at (" + std::to_string(spot.position.x) + ", " + std::to_string(spot.position.y) + ", " +
                     std::to_string(spot.position.z) + ")");
        Placed box = Place(spot.position, turn, Box({0.5f, 0.5f, 0.5f}));
        CollisionInfo info;
        EXPECT_EQ(CollisionSystem::Intersect(box.collider, slab, info), spot.meets);
        EXPECT_EQ(CollisionSystem::Intersect(slab, box.collider, info), spot.meets);
        EXPECT_EQ(CollisionSystem::IntersectBySupport(box.collider, slab, info), spot.meets);
    }
}
