/*
 * Checks the narrow-phase intersection against contacts worked out by hand for sphere, box,
 * capsule and plane pairs. Each PairCase places two shapes on owners of their own and gives the
 * expected normal, depth and contact points. The parameterised tests repeat every case unshifted
 * and at 24 drawn offsets across the contact plane, each with a fresh seed for the search's
 * starting direction, and also check the pair in reverse order and pulled apart. CheckPoint lets
 * coordinates along a flat contact patch fall anywhere in a range. Standalone tests cover
 * mirroring a record, a shape against itself, touching spheres and SampledPenetration.
 */
#include "core/MathHelpers.h"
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

using namespace DirectX;

namespace
{
const float kNarrowHalfSqrt2 = std::sqrt(0.5f);
const float kSqrt2 = std::sqrt(2.0f);
const XMFLOAT4 kNarrowIdentity(0.0f, 0.0f, 0.0f, 1.0f);
// Eighth turns: about z (a box stands on an edge along z), about x (edge along x).
const XMFLOAT4 kEighthZ(0.0f, 0.0f, std::sin(XM_PI / 8.0f), std::cos(XM_PI / 8.0f));
// sin and cos of π/8 make a 45° rotation, so a box of half extent 0.5 turned about z stands on an
// edge 0.5√2 below its centre.
const XMFLOAT4 kEighthX(std::sin(XM_PI / 8.0f), 0.0f, 0.0f, std::cos(XM_PI / 8.0f));
// A quarter turn about z lays a capsule along x, since in these cases its axis runs along y.
const XMFLOAT4 kQuarterZ(0.0f, 0.0f, kNarrowHalfSqrt2, kNarrowHalfSqrt2);

// A shape on an owner of its own, placed by the owner's node.
struct Body
{
    std::unique_ptr<TestObject> owner;
    ICollideable* collider = nullptr;
};

using ShapeMaker = std::function<ICollideable*(TestObject&)>;

// The owner is built first and the maker adds the shape to it; the collider lives as long as the
// owner.
Body Make(const XMFLOAT3& position, const XMFLOAT4& rotation, const ShapeMaker& make)
{
    Body body;
    body.owner = std::make_unique<TestObject>(position, rotation);
    body.collider = make(*body.owner);
    return body;
}

// Each maker captures its sizes and adds a fresh collider to whichever owner it is given.
ShapeMaker NarrowSphere(float radius)
{
    return [radius](TestObject& o) { return o.Add<SphereCollider>(radius, false); };
}
ShapeMaker NarrowBox(XMFLOAT3 halfExtents)
{
    return [halfExtents](TestObject& o) { return o.Add<OBBCollider>(halfExtents, false); };
}
ShapeMaker NarrowCapsule(float height, float radius)
{
    return [height, radius](TestObject& o) { return o.Add<CapsuleCollider>(height, radius); };
}
ShapeMaker Plane(XMFLOAT3 normal, float height)
{
    return [normal, height](TestObject& o) { return o.Add<BinaryCollider>(normal, height); };
}

// NarrowExpected contact; a point coordinate marked free may lie anywhere on a flat contact patch, in
// [freeLow, freeHigh].
struct NarrowExpected
{
    // The normal points from B toward A: in SphereSphere A sits at the origin, B at x 1.5, and the
    // normal is (-1, 0, 0); pointA is A's point deepest inside B, pointB lies on B's surface, and
    // pointB − pointA equals normal × depth.
    XMFLOAT3 normal;
    float depth;
    XMFLOAT3 pointA;
    XMFLOAT3 pointB;
    // Coordinates marked free are checked against [freeLow, freeHigh] instead of a single value.
    bool freeAxis[3];
    float freeLow;
    float freeHigh;
};

struct Tolerance
{
    float depth;
    float normal;
    float point;
};

// Flat contacts come out to the polytope's tolerance; on curved surfaces the points lie as far off
// as the faces of the polytope are wide where it touches them.
const Tolerance kFlat{0.001f, 0.001f, 0.002f};
// Curved contacts allow a wider normal and point tolerance than flat ones; the depth tolerance is
// the same.
const Tolerance kCurved{0.001f, 0.006f, 0.03f};

struct PairCase
{
    std::string name;
    XMFLOAT3 positionA;
    XMFLOAT4 rotationA;
    ShapeMaker shapeA;
    XMFLOAT3 positionB;
    XMFLOAT4 rotationB;
    ShapeMaker shapeB;
    NarrowExpected expected;
    Tolerance tolerance;
};

float Coordinate(const XMFLOAT3& v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

// Fixed axes compare with expected, which already carries the shift; free ranges are given
// unshifted, so the shift's own coordinate is added to both bounds before the tolerance widens
// them.
void CheckPoint(const std::string& what, const XMFLOAT3& actual, const XMFLOAT3& expected, const NarrowExpected& e,
                const XMFLOAT3& shift, float tolerance)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        const float value = Coordinate(actual, axis);
        if (e.freeAxis[axis])
        {
            const float offset = Coordinate(shift, axis);
            EXPECT_GE(value, e.freeLow + offset - tolerance) << what << " axis " << axis;
            EXPECT_LE(value, e.freeHigh + offset + tolerance) << what << " axis " << axis;
        }
        else
        {
            EXPECT_NEAR(value, Coordinate(expected, axis), tolerance) << what << " axis " << axis;
        }
    }
}

void PrintTo(const PairCase& c, std::ostream* out)
{
    *out << c.name;
}

class NarrowPhase : public ::testing::TestWithParam<PairCase>
{
};

std::vector<PairCase> Cases()
{
    const XMFLOAT3 up(0.0f, 1.0f, 0.0f);
    // A unit vector along the box diagonal, for the corner case.
    const float third = 1.0f / std::sqrt(3.0f);
    // Distance from the sphere centre (1.2, 1.2, z) to the box edge at x = y = 1: √(0.2² + 0.2²) =
    // √0.08 ≈ 0.283, so the depth is 0.5 minus that.
    const float edgeGap = std::sqrt(0.08f);
    // The same for the corner (1, 1, 1): √(3 × 0.2²) = √0.12 ≈ 0.346.
    const float cornerGap = std::sqrt(0.12f);
    // Unit normal of the sloped plane, since 0.8² + 0.6² = 1.
    const XMFLOAT3 slope(0.0f, 0.8f, 0.6f);
    // In BoxBoxEdgeOnFace the small box's lowest edge lies 0.5√2 below its centre, so at 0.9,
    // while the large box's top is at 1.0, giving depth 0.1. In CapsuleSideSphere the capsule of
    // radius 0.5 reaches x 0.5 and the sphere at 0.8 reaches back to 0.3, so the depth is 0.2. In
    // SphereSlopedPlane the centre is 1.6 along the slope and the plane at 1.2, so radius 0.5
    // leaves 0.1. CapsuleCapsuleParallel lets y range over the shared segment, -0.7 to 0.7.
    std::vector<PairCase> cases = {
        {"SphereSphere",
         {0, 0, 0},
         kNarrowIdentity,
         NarrowSphere(1.0f),
         {1.5f, 0, 0},
         kNarrowIdentity,
         NarrowSphere(1.0f),
         {{-1, 0, 0}, 0.5f, {1.0f, 0, 0}, {0.5f, 0, 0}, {false, false, false}, 0, 0},
         kCurved},
        {"SphereBoxFace",
         {0.2f, 1.3f, -0.1f},
         kNarrowIdentity,
         NarrowSphere(0.5f),
         {0, 0, 0},
         kNarrowIdentity,
         NarrowBox({1, 1, 1}),
         {up, 0.2f, {0.2f, 0.8f, -0.1f}, {0.2f, 1.0f, -0.1f}, {false, false, false}, 0, 0},
         kCurved},
        {"SphereBoxEdge",
         {1.2f, 1.2f, 0.3f},
         kNarrowIdentity,
         NarrowSphere(0.5f),
         {0, 0, 0},
         kNarrowIdentity,
         NarrowBox({1, 1, 1}),
         {{kNarrowHalfSqrt2, kNarrowHalfSqrt2, 0},
          0.5f - edgeGap,
          {1.2f - 0.5f * kNarrowHalfSqrt2, 1.2f - 0.5f * kNarrowHalfSqrt2, 0.3f},
          {1, 1, 0.3f},
          {false, false, false},
          0,
          0},
         kCurved},
        {"SphereBoxCorner",
         {1.2f, 1.2f, 1.2f},
         kNarrowIdentity,
         NarrowSphere(0.5f),
         {0, 0, 0},
         kNarrowIdentity,
         NarrowBox({1, 1, 1}),
         {{third, third, third},
          0.5f - cornerGap,
          {1.2f - 0.5f * third, 1.2f - 0.5f * third, 1.2f - 0.5f * third},
          {1, 1, 1},
          {false, false, false},
          0,
          0},
         kCurved},
        {"BoxBoxFace",
         {0, 1.4f, 0},
         kNarrowIdentity,
         NarrowBox({0.5f, 0.5f, 0.5f}),
         {0, 0, 0},
         kNarrowIdentity,
         NarrowBox({1, 1, 1}),
         {up, 0.1f, {0, 0.9f, 0}, {0, 1.0f, 0}, {true, false, true}, -0.5f, 0.5f},
         kFlat},
        {"BoxBoxEdgeOnFace",
         {0, 0.9f + 0.5f * kSqrt2, 0},
         kEighthZ,
         NarrowBox({0.5f, 0.5f, 0.5f}),
         {0, 0, 0},
         kNarrowIdentity,
         NarrowBox({1, 1, 1}),
         {up, 0.1f, {0, 0.9f, 0}, {0, 1.0f, 0}, {false, false, true}, -0.5f, 0.5f},
         kFlat},
        {"BoxBoxEdgeOnEdge",
         {0, kSqrt2 - 0.1f + 0.5f * kSqrt2, 0},
         kEighthZ,
         NarrowBox({0.5f, 0.5f, 0.5f}),
         {0, 0, 0},
         kEighthX,
         NarrowBox({1, 1, 1}),
         {up, 0.1f, {0, kSqrt2 - 0.1f, 0}, {0, kSqrt2, 0}, {false, false, false}, 0, 0},
         kFlat},
        {"CapsuleSideSphere",
         {0.8f, 0.3f, 0},
         kNarrowIdentity,
         NarrowSphere(0.5f),
         {0, 0, 0},
         kNarrowIdentity,
         NarrowCapsule(0.7f, 0.5f),
         {{1, 0, 0}, 0.2f, {0.3f, 0.3f, 0}, {0.5f, 0.3f, 0}, {false, false, false}, 0, 0},
         kCurved},
        {"CapsuleEndSphere",
         {0, 1.6f, 0},
         kNarrowIdentity,
         NarrowSphere(0.5f),
         {0, 0, 0},
         kNarrowIdentity,
         NarrowCapsule(0.7f, 0.5f),
         {up, 0.1f, {0, 1.1f, 0}, {0, 1.2f, 0}, {false, false, false}, 0, 0},
         kCurved},
        {"CapsuleCapsuleCrossed",
         {0, 1.6f, 0},
         kQuarterZ,
         NarrowCapsule(0.7f, 0.5f),
         {0, 0, 0},
         kNarrowIdentity,
         NarrowCapsule(0.7f, 0.5f),
         {up, 0.1f, {0, 1.1f, 0}, {0, 1.2f, 0}, {false, false, false}, 0, 0},
         kCurved},
        {"CapsuleCapsuleParallel",
         {0.9f, 0, 0},
         kNarrowIdentity,
         NarrowCapsule(0.7f, 0.5f),
         {0, 0, 0},
         kNarrowIdentity,
         NarrowCapsule(0.7f, 0.5f),
         {{1, 0, 0}, 0.1f, {0.4f, 0, 0}, {0.5f, 0, 0}, {false, true, false}, -0.7f, 0.7f},
         0.02f,
         0.05f,
         0.05f},
        {"SpherePlane",
         {3.0f, 0.4f, -2.0f},
         kNarrowIdentity,
         NarrowSphere(0.5f),
         {0, 0, 0},
         kNarrowIdentity,
         Plane(up, 0.0f),
         {up, 0.1f, {3.0f, -0.1f, -2.0f}, {3.0f, 0.0f, -2.0f}, {false, false, false}, 0, 0},
         kCurved},
        {"BoxEdgePlane",
         {1.0f, 0.5f * kSqrt2 - 0.1f, 0},
         kEighthZ,
         NarrowBox({0.5f, 0.5f, 0.5f}),
         {0, 0, 0},
         kNarrowIdentity,
         Plane(up, 0.0f),
         {up, 0.1f, {1.0f, -0.1f, 0}, {1.0f, 0, 0}, {false, false, true}, -0.5f, 0.5f},
         kFlat},
        {"CapsulePlane",
         {0, 1.1f, 0},
         kNarrowIdentity,
         NarrowCapsule(0.7f, 0.5f),
         {0, 0, 0},
         kNarrowIdentity,
         Plane(up, 0.0f),
         {up, 0.1f, {0, -0.1f, 0}, {0, 0, 0}, {false, false, false}, 0, 0},
         kCurved},
        {"SphereSlopedPlane",
         {1.6f * 0.0f, 1.6f * 0.8f, 1.6f * 0.6f},
         kNarrowIdentity,
         NarrowSphere(0.5f),
         {0, 0, 0},
         kNarrowIdentity,
         Plane(slope, 1.2f),
         {slope, 0.1f, {0, 1.1f * 0.8f, 1.1f * 0.6f}, {0, 1.2f * 0.8f, 1.2f * 0.6f}, {false, false, false}, 0, 0},
         kCurved},
    };
    return cases;
}
}   // namespace

// Offsets in the contact plane: the pair moved by one touches the same way, with its contact points
// moved along. The floor slab stays where it is, and is wide enough for these.
std::vector<XMFLOAT3> ShiftsAcross(const XMFLOAT3& normal)
{
    // t1 and t2 span the plane at right angles to the expected normal.
    XMFLOAT3 t1, t2;
    ComputeOrthonormalBasis(normal, t1, t2);
    std::vector<XMFLOAT3> shifts{XMFLOAT3(0.0f, 0.0f, 0.0f)};
    // Reseeding on every call gives each case, in both tests, the same 24 shifts.
    Random::SeedWith("NarrowPhaseTest", 2718u);
    for (int i = 0; i < 24; ++i)
    {
        const float u = 8.0f * Random::NextSignedFloat("NarrowPhaseTest");
        const float v = 8.0f * Random::NextSignedFloat("NarrowPhaseTest");
        // Each shift is a weighted sum of the two tangents, so it moves the pair within the
        // contact plane and leaves the depth along the normal unchanged.
        shifts.emplace_back(t1.x * u + t2.x * v, t1.y * u + t2.y * v, t1.z * u + t2.z * v);
    }
    return shifts;
}

XMFLOAT3 Shifted(const XMFLOAT3& p, const XMFLOAT3& shift)
{
    return XMFLOAT3(p.x + shift.x, p.y + shift.y, p.z + shift.z);
}

TEST_P(NarrowPhase, ContactMatchesTheAnalyticAnswer)
{
    const PairCase& c = GetParam();
    // Counts shifts so each one gets its own General seed, which the trace reports.
    uint32_t seed = 0;
    for (const XMFLOAT3& shift : ShiftsAcross(c.expected.normal))
    {
        SCOPED_TRACE("shifted by (" + std::to_string(shift.x) + ", " + std::to_string(shift.y) + ", " +
                     std::to_string(shift.z) + "), seed " + std::to_string(seed));
        // The search starts in a drawn direction; each shift takes another one.
        Random::SeedWith("General", 7919u * ++seed);
        Body a = Make(Shifted(c.positionA, shift), c.rotationA, c.shapeA);
        Body b = Make(Shifted(c.positionB, shift), c.rotationB, c.shapeB);
        // A copy, so each shift is applied to the case's unshifted expectation.
        NarrowExpected e = c.expected;
        e.pointA = Shifted(e.pointA, shift);
        e.pointB = Shifted(e.pointB, shift);
        CollisionInfo info;
        // ASSERT ends the whole test on a miss, since the checks below would read an unfilled
        // record.
        ASSERT_TRUE(CollisionSystem::Intersect(a.collider, b.collider, info));
        EXPECT_NEAR(info.depth, e.depth, c.tolerance.depth);
        EXPECT_TRUE(Near3(info.normal, e.normal, c.tolerance.normal));
        CheckPoint("pointA", info.pointA, e.pointA, e, shift, c.tolerance.point);
        CheckPoint("pointB", info.pointB, e.pointB, e, shift, c.tolerance.point);
        // The two points are depth apart along the normal.
        EXPECT_TRUE(
            Near3(XMFLOAT3(info.pointB.x - info.pointA.x, info.pointB.y - info.pointA.y, info.pointB.z - info.pointA.z),
                  XMFLOAT3(info.normal.x * info.depth, info.normal.y * info.depth, info.normal.z * info.depth),
                  c.tolerance.point));
        // Tangents complete the normal to an orthonormal basis.
        const XMVECTOR n = XMLoadFloat3(&info.normal);
        const XMVECTOR t1 = XMLoadFloat3(&info.tangent1);
        // tangent1 must be unit length and at right angles to the normal.
        EXPECT_NEAR(XMVectorGetX(XMVector3Dot(n, t1)), 0.0f, 1e-5f);
        EXPECT_NEAR(XMVectorGetX(XMVector3Length(t1)), 1.0f, 1e-5f);
        XMFLOAT3 cross;
        XMStoreFloat3(&cross, XMVector3Cross(n, t1));
        EXPECT_TRUE(Near3(info.tangent2, cross, 1e-6f));

        // Seen the other way round, the normal turns and the points swap.
        CollisionInfo reverse;
        ASSERT_TRUE(CollisionSystem::Intersect(b.collider, a.collider, reverse));
        EXPECT_NEAR(reverse.depth, e.depth, c.tolerance.depth);
        EXPECT_TRUE(Near3(reverse.normal, XMFLOAT3(-e.normal.x, -e.normal.y, -e.normal.z), c.tolerance.normal));
        // Only the swapped B point is checked; it must match the forward pointA.
        CheckPoint("reverse pointB", reverse.pointB, e.pointA, e, shift, c.tolerance.point);
    }
}

TEST_P(NarrowPhase, PullingThePairApartEndsTheContact)
{
    const PairCase& c = GetParam();
    // Moving A out along the normal by the depth and a margin separates the shapes.
    const float distance = c.expected.depth + 0.05f;
    const XMFLOAT3 out(c.expected.normal.x * distance, c.expected.normal.y * distance, c.expected.normal.z * distance);
    uint32_t seed = 0;
    for (const XMFLOAT3& shift : ShiftsAcross(c.expected.normal))
    {
        Random::SeedWith("General", 104729u * ++seed);
        // out is added on top of the shift, moving A away from B along the normal.
        Body a = Make(Shifted(Shifted(c.positionA, shift), out), c.rotationA, c.shapeA);
        Body b = Make(Shifted(c.positionB, shift), c.rotationB, c.shapeB);
        CollisionInfo info;
        // Both argument orders must report no contact.
        EXPECT_FALSE(CollisionSystem::Intersect(a.collider, b.collider, info));
        EXPECT_FALSE(CollisionSystem::Intersect(b.collider, a.collider, info));
    }
}

// Each instance is named after its case, so case names must be valid gtest names: letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(AnalyticPairs, NarrowPhase, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<PairCase>& info) { return info.param.name; });

TEST(NarrowPhaseRecord, MirroringTwiceRestoresTheRecord)
{
    CollisionInfo info;
    info.pointA = XMFLOAT3(1, 2, 3);
    info.pointB = XMFLOAT3(4, 5, 6);
    info.normal = XMFLOAT3(0, 1, 0);
    info.tangent1 = XMFLOAT3(0, 0, -1);
    info.tangent2 = XMFLOAT3(-1, 0, 0);
    info.depth = 0.25f;
    CollisionInfo mirrored = info;
    mirrored.Mirror();
    // Mirroring swaps the points and negates the normal and both tangents, keeping the depth.
    EXPECT_TRUE(Near3(mirrored.pointA, info.pointB, 0.0f));
    EXPECT_TRUE(Near3(mirrored.pointB, info.pointA, 0.0f));
    EXPECT_TRUE(Near3(mirrored.normal, XMFLOAT3(0, -1, 0), 0.0f));
    EXPECT_TRUE(Near3(mirrored.tangent1, XMFLOAT3(0, 0, 1), 0.0f));
    EXPECT_TRUE(Near3(mirrored.tangent2, XMFLOAT3(1, 0, 0), 0.0f));
    EXPECT_EQ(mirrored.depth, 0.25f);
    mirrored.Mirror();
    // A second mirror must give back the record bit for bit.
    EXPECT_EQ(std::memcmp(&mirrored, &info, sizeof(info)), 0);
}

TEST(NarrowPhaseRecord, ASphereAgainstItselfIntersectsAcrossItsWidth)
{
    Random::SeedWith("General", 99);
    Body sphere = Make({2, 3, 4}, kNarrowIdentity, NarrowSphere(0.75f));
    CollisionInfo info;
    // The same collider is passed as both A and B.
    ASSERT_TRUE(CollisionSystem::Intersect(sphere.collider, sphere.collider, info));
    // Every direction is equally deep here, so the polytope stops short of refining all of them.
    EXPECT_NEAR(info.depth, 1.5f, 0.1f) << "about twice the radius";
}

TEST(NarrowPhaseRecord, ShapesThatOnlyTouchIntersectWithoutDepth)
{
    // Along the line between the centres the spheres meet in exactly one point.
    Body a = Make({0, 0, 0}, kNarrowIdentity, NarrowSphere(0.5f));
    // Centres 1 apart with radii 0.5 meet only at (0.5, 0, 0), so the depth is exactly 0 and both
    // points lie there.
    Body b = Make({1.0f, 0, 0}, kNarrowIdentity, NarrowSphere(0.5f));
    CollisionInfo info;
    ASSERT_TRUE(CollisionSystem::Intersect(a.collider, b.collider, info));
    EXPECT_EQ(info.depth, 0.0f);
    // The normal still points from B toward A.
    EXPECT_TRUE(Near3(info.normal, XMFLOAT3(-1.0f, 0.0f, 0.0f), 1e-6f));
    EXPECT_TRUE(Near3(info.pointA, XMFLOAT3(0.5f, 0.0f, 0.0f), 1e-6f));
    EXPECT_TRUE(Near3(info.pointB, XMFLOAT3(0.5f, 0.0f, 0.0f), 1e-6f));
}

TEST(NarrowPhaseRecord, AMissingSampleTableMeansNoSampledPenetration)
{
    Body a = Make({0, 0, 0}, kNarrowIdentity, NarrowSphere(1.0f));
    // These spheres overlap by 1.5, yet SampledPenetration must return false.
    Body b = Make({0.5f, 0, 0}, kNarrowIdentity, NarrowSphere(1.0f));
    CollisionInfo info;
    // -1 marks the record so that any write to depth would show.
    info.depth = -1.0f;
    EXPECT_FALSE(CollisionSystem::SampledPenetration(a.collider, b.collider, info));
    EXPECT_EQ(info.depth, -1.0f) << "the record is left alone";
}
