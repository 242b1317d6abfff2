// A shape record describes the same shape as the collider's support function, whatever the owner's
// rotation (turned, not of unit length, under a parent) and scale (mirrored, flat).
#include "physics/CapsuleCollider.h"
#include "physics/OBBCollider.h"
#include "physics/ShapeRecord.h"
#include "physics/SphereCollider.h"
#include "tests/physics/PhysicsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace DirectX;

namespace
{
// Stores the first three lanes of a vector into an XMFLOAT3 so that Near3 can compare records and
// collider results as plain floats.
XMFLOAT3 Stored(FXMVECTOR v)
{
    XMFLOAT3 result;
    XMStoreFloat3(&result, v);
    return result;
}

// One placement of the box's owner, where the rotation goes in exactly as written and the owner
// scale may be negative or zero on an axis.
struct BoxPlacement
{
    std::string name;
    XMFLOAT4 rotation;
    XMFLOAT3 ownerScale;
    XMFLOAT3 halfExtents;
};

class BoxRecord : public ::testing::TestWithParam<BoxPlacement>
{
};

// gtest calls this when it prints a parameter in a failure message, so only the case's name is
// shown instead of the struct's raw bytes.
void PrintTo(const BoxPlacement& p, std::ostream* out)
{
    *out << p.name;
}
}   // namespace

TEST_P(BoxRecord, HasTheCornersOfTheSupportFunction)
{
    const BoxPlacement& p = GetParam();
    TestObject owner(XMFLOAT3(3.0f, -2.0f, 7.5f), p.rotation, p.ownerScale);
    OBBCollider* box = owner.Add<OBBCollider>(p.halfExtents, false);
    const ShapeRecord record = ShapeRecord::Of(box);
    ASSERT_EQ(record.shape, ColliderShape::Box);
    EXPECT_FALSE(record.sweeping);
    // Zero tolerance: the record's centre must be exactly the owner's world position.
    EXPECT_TRUE(Near3(Stored(record.centre), XMFLOAT3(3.0f, -2.0f, 7.5f), 0.0f));

    XMVECTOR axes[3];
    // The collider's world half-axes are the reference. The record's axes must equal them, its
    // extents must be their lengths, and its units must be their directions.
    box->GetWorldAxes(axes);
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE("axis " + std::to_string(i));
        EXPECT_TRUE(Near3(Stored(record.axes[i]), Stored(axes[i]), 1e-5f));
        EXPECT_NEAR(record.extents[i], XMVectorGetX(XMVector3Length(axes[i])), 1e-5f);
        // An axis on which the owner's scale is zero has length zero. It has no direction, so its
        // unit must be the zero vector rather than a normalised one.
        if (record.extents[i] > 0.0f)
        {
            EXPECT_TRUE(Near3(Stored(XMVectorScale(record.units[i], record.extents[i])), Stored(axes[i]), 1e-5f));
            for (int j = 0; j < 3; ++j)
            {
                if (record.extents[j] > 0.0f)
                {
                    // The units of the axes that are not flat must stay orthonormal, even under a
                    // mirrored scale.
                    EXPECT_NEAR(XMVectorGetX(XMVector3Dot(record.units[i], record.units[j])), i == j ? 1.0f : 0.0f,
                                1e-6f);
                }
            }
        }
        else
        {
            EXPECT_TRUE(Near3(Stored(record.units[i]), XMFLOAT3(0.0f, 0.0f, 0.0f), 0.0f)) << "a flat axis";
        }
    }

    // Every corner the support function reaches is centre +- the record's axes.
    for (int corner = 0; corner < 8; ++corner)
    {
        XMVECTOR direction = XMVectorZero();
        XMVECTOR expected = record.centre;
        for (int i = 0; i < 3; ++i)
        {
            // Bit i of the corner number picks the sign on axis i. Corner 5, binary 101, gives +,
            // -, + on axes 0, 1 and 2.
            const float sign = (corner >> i) & 1 ? 1.0f : -1.0f;
            direction = XMVectorAdd(direction, XMVectorScale(record.units[i], sign));
            expected = XMVectorAdd(expected, XMVectorScale(record.axes[i], sign));
        }
        // A zero direction has nothing to normalise, so it is skipped. That can only happen when
        // every unit is zero, as for a box that is flat on all axes.
        if (XMVectorGetX(XMVector3LengthSq(direction)) == 0.0f)
            continue;
        // A direction along the sum of signed units reaches the matching corner. On a flat axis
        // that direction has no component, and the expected corner gains nothing along it.
        const XMFLOAT3 support = box->Support(Stored(XMVector3Normalize(direction)));
        EXPECT_TRUE(Near3(support, Stored(expected), 1e-5f)) << "corner " << corner;
    }
}

// The name generator turns each case's name into the test name, so the names must be unique and
// usable as identifiers.
INSTANTIATE_TEST_SUITE_P(
    Placements, BoxRecord,
    ::testing::Values(
        BoxPlacement{"Unturned", {0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, {0.5f, 0.3f, 0.8f}},
        BoxPlacement{"Turned", {0.2f, -0.5f, 0.3f, 0.7874008f}, {1.0f, 1.0f, 1.0f}, {0.5f, 0.3f, 0.8f}},
        // A rotation stored as given, twice the unit length: the support function's
        // box grows with the square of the length, and so does the record's.
        BoxPlacement{"LongQuaternion", {0.4f, -1.0f, 0.6f, 1.5748016f}, {1.0f, 1.0f, 1.0f}, {0.5f, 0.3f, 0.8f}},
        BoxPlacement{"Mirrored", {0.2f, -0.5f, 0.3f, 0.7874008f}, {-1.0f, 2.0f, 1.0f}, {0.5f, 0.3f, 0.8f}},
        BoxPlacement{"Flat", {0.2f, -0.5f, 0.3f, 0.7874008f}, {1.0f, 0.0f, 1.0f}, {0.5f, 0.3f, 0.8f}}),
    [](const ::testing::TestParamInfo<BoxPlacement>& info) { return info.param.name; });

TEST(ShapeRecords, RoundShapesAreTheirCoresAndRadii)
{
    // The parent is offset and turned so that the owner's world placement goes through a parent
    // chain and not only the owner's own values.
    TestObject parent(XMFLOAT3(1.0f, 0.0f, 0.0f), XMFLOAT4(0.0f, 0.3826834f, 0.0f, 0.9238795f));
    TestObject owner(XMFLOAT3(0.0f, 2.0f, 1.0f), XMFLOAT4(0.3826834f, 0.0f, 0.0f, 0.9238795f),
                     XMFLOAT3(1.5f, 1.5f, 1.5f));
    parent.AddChild(&owner);
    CapsuleCollider* capsule = owner.Add<CapsuleCollider>(0.7f, 0.5f);
    SphereCollider* sphere = owner.Add<SphereCollider>(0.4f, false);

    const ShapeRecord c = ShapeRecord::Of(capsule);
    ASSERT_EQ(c.shape, ColliderShape::Capsule);
    XMVECTOR end1, end2;
    float radius = 0.0f;
    capsule->GetCore(end1, end2, radius);
    // Zero tolerance: the record's core ends must be exactly the ones GetCore gives.
    EXPECT_TRUE(Near3(Stored(c.p), Stored(end1), 0.0f));
    EXPECT_TRUE(Near3(Stored(c.q), Stored(end2), 0.0f));
    EXPECT_EQ(c.radius, radius);
    // The radius is 0.5 times the owner's uniform scale 1.5, which gives 0.75.
    EXPECT_NEAR(c.radius, 0.75f, 1e-6f);

    const ShapeRecord s = ShapeRecord::Of(sphere);
    ASSERT_EQ(s.shape, ColliderShape::Sphere);
    // A sphere is recorded as a core of zero length, with both ends at its world position.
    EXPECT_TRUE(Near3(Stored(s.p), sphere->GetWorldPosition(), 0.0f));
    EXPECT_TRUE(Near3(Stored(s.q), sphere->GetWorldPosition(), 0.0f));
    EXPECT_EQ(s.radius, sphere->GetRadius());

    sphere->ToggleSweep();
    // The sweep flag set on the collider must show in a record taken after the toggle.
    EXPECT_TRUE(ShapeRecord::Of(sphere).sweeping);
    parent.RemoveChild(&owner);
}
