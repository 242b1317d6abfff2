// A support map gives, for every shape, the very points the collider's own Support gives, bit for
// bit: the narrow phase's answers must not change by asking the map instead of the collider.
#include "physics/BinaryCollider.h"
#include "physics/CapsuleCollider.h"
#include "physics/OBBCollider.h"
#include "physics/SphereCollider.h"
#include "physics/SupportMap.h"
#include "tests/physics/PhysicsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace DirectX;

namespace
{
// Builds the quaternion for a turn of angle radians about the normalised axis (x, y, z), ready for
// the case table.
XMFLOAT4 SupportAxisAngle(float x, float y, float z, float angle)
{
    XMFLOAT4 q;
    XMStoreFloat4(&q, XMQuaternionRotationAxis(XMVector3Normalize(XMVectorSet(x, y, z, 0.0f)), angle));
    return q;
}

// Unit directions: the axes both ways (perpendicular to two box axes at once), diagonals, and
// directions in general position.
std::vector<XMFLOAT3> Directions()
{
    // Each axis direction is perpendicular to two axes of the unturned box, which makes two
    // corners tie. The map must settle that tie the same way the collider does.
    std::vector<XMFLOAT3> directions = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    // Each raw entry is normalised before it is used. {5, 0.01, -3} comes out almost perpendicular
    // to y.
    const float raw[][3] = {{1, 1, 1}, {-1, 2, 0.5f}, {0.3f, -0.7f, 0.2f}, {-0.1f, -0.2f, -0.9f}, {5, 0.01f, -3}};
    for (const auto& r : raw)
    {
        XMFLOAT3 d;
        XMStoreFloat3(&d, XMVector3Normalize(XMVectorSet(r[0], r[1], r[2], 0.0f)));
        directions.push_back(d);
    }
    return directions;
}

// Picks which collider a case builds; Slab builds a BinaryCollider.
enum class Kind
{
    Sphere,
    Box,
    Capsule,
    Slab,
};

struct MapCase
{
    const char* name;
    Kind kind;
    XMFLOAT3 position;
    XMFLOAT4 rotation;
    // Moved this far after the sweep flag was set; zero for a collider at rest.
    XMFLOAT3 sweep;
};

class SupportMapMatches : public ::testing::TestWithParam<MapCase>
{
};
}   // namespace

TEST_P(SupportMapMatches, EveryDirectionGivesTheCollidersOwnPoint)
{
    const MapCase& c = GetParam();
    TestObject owner(c.position, c.rotation);
    // The collider is held through ICollideable so that both the reference Support and the map are
    // reached through the common interface.
    ICollideable* collider = nullptr;
    switch (c.kind)
    {
    case Kind::Sphere:
        collider = owner.Add<SphereCollider>(0.7f, false);
        break;
    case Kind::Box:
        collider = owner.Add<OBBCollider>(XMFLOAT3(0.5f, 0.25f, 1.5f), false);
        break;
    case Kind::Capsule:
        collider = owner.Add<CapsuleCollider>(0.9f, 0.4f);
        collider->Unregister();
        break;
    case Kind::Slab:
        // The normal (0.6, 0.8, 0) already has unit length, since 0.36 + 0.64 = 1.
        collider = owner.Add<BinaryCollider>(XMFLOAT3(0.6f, 0.8f, 0.0f), -1.5f);
        break;
    }
    // Only a case with a nonzero offset is swept. The flag is set before the move, and FixedUpdate
    // after it lets the collider take up the move before the map is built.
    if (c.sweep.x != 0.0f || c.sweep.y != 0.0f || c.sweep.z != 0.0f)
    {
        collider->ToggleSweep();
        owner.Translate(c.sweep);
        collider->FixedUpdate();
    }

    // The map is built only after any sweep, so it sees the collider's final state.
    const SupportMap map(collider);
    for (const XMFLOAT3& d : Directions())
    {
        const XMFLOAT3 expected = collider->Support(d);
        const XMFLOAT3 actual = map.Support(d);
        // memcmp, not a tolerance: any difference in bits fails, even one in the last place or
        // between +0 and -0.
        EXPECT_EQ(std::memcmp(&actual, &expected, sizeof(XMFLOAT3)), 0)
            << c.name << ": direction (" << d.x << ", " << d.y << ", " << d.z << ") gives (" << actual.x << ", "
            << actual.y << ", " << actual.z << "), the collider (" << expected.x << ", " << expected.y << ", "
            << expected.z << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, SupportMapMatches,
    ::testing::Values(
        MapCase{"sphere", Kind::Sphere, {1.0f, 2.0f, -3.0f}, {0, 0, 0, 1}, {0, 0, 0}},
        MapCase{"turned box", Kind::Box, {-4.0f, 0.5f, 7.0f}, SupportAxisAngle(1, 2, 3, 0.8f), {0, 0, 0}},
        MapCase{"box square to the axes", Kind::Box, {2.0f, 1.0f, 0.0f}, {0, 0, 0, 1}, {0, 0, 0}},
        MapCase{"lying capsule", Kind::Capsule, {0.5f, 3.0f, 1.0f}, SupportAxisAngle(0, 0, 1, 1.3f), {0, 0, 0}},
        MapCase{"slab", Kind::Slab, {0.0f, 0.0f, 0.0f}, {0, 0, 0, 1}, {0, 0, 0}},
        MapCase{"swept sphere", Kind::Sphere, {1.0f, 2.0f, -3.0f}, {0, 0, 0, 1}, {0.5f, 0, -0.25f}},
        MapCase{"swept box", Kind::Box, {1.0f, 2.0f, -3.0f}, SupportAxisAngle(0, 1, 0, 0.4f), {0, 0.3f, 0}},
        MapCase{"swept capsule", Kind::Capsule, {0, 1, 0}, SupportAxisAngle(1, 0, 0, 0.5f), {-0.2f, 0, 0}}),
    [](const ::testing::TestParamInfo<MapCase>& info)
    {
        // gtest accepts parameter names of letters, digits and underscores only, so each space
        // becomes an underscore.
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });
