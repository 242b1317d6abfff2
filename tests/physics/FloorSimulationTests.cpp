/*
 * Drops rigid bodies onto the game's floor slab and runs the fixed-step loop until they settle,
 * checking the final pose rather than single contacts. Each test adds a body through Drop, which
 * registers it with the collision system, and Run advances time one step at a time by calling
 * every owner's FixedUpdate and then one CollisionSystem::Step against the floor. TearDown
 * destroys the bodies and expects the active collider list and the contact cache to be empty
 * afterwards. A sphere and a set of tilted boxes must end at rest at their half height, without
 * sinking through or drifting.
 */
#include "core/MyTime.h"
#include "core/Random.h"
#include "physics/BinaryCollider.h"
#include "physics/CollisionSystem.h"
#include "physics/ContactCache.h"
#include "physics/OBBCollider.h"
#include "physics/RigidBody.h"
#include "physics/SphereCollider.h"
#include "tests/physics/PhysicsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>

using namespace DirectX;

namespace
{
// Seconds per fixed step: the 800-step sphere run covers 8 s and the 1500-step box runs cover 15
// s.
constexpr float kFloorStep = 0.01f;

// The floor as the game builds it: a node at the floor height, turned a quarter about x and scaled
// by 1000, carrying the slab collider with the upward normal.
struct Floor
{
    // (sin π/4, 0, 0, cos π/4) is a 90° turn about x.
    TestObject owner{XMFLOAT3(0.0f, 0.0f, 0.0f), XMFLOAT4(std::sin(XM_PI / 4.0f), 0.0f, 0.0f, std::cos(XM_PI / 4.0f)),
                     1000.0f};
    BinaryCollider* collider = owner.Add<BinaryCollider>(XMFLOAT3(0.0f, 1.0f, 0.0f), 0.0f);
};

struct DroppedBody
{
    std::unique_ptr<TestObject> owner;
    ICollideable* collider = nullptr;
    RigidBody* body = nullptr;
};

class FloorSimulation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fixed seed for the General stream makes each run draw the same numbers.
        Random::SeedWith("General", 777);
        MyTime::Instance()->fixedDeltaTime = kFloorStep;
        MyTime::Instance()->configuredFixedDeltaTime = kFloorStep;
    }

    void TearDown() override
    {
        bodies.clear();
        EXPECT_TRUE(CollisionSystem::GetActiveColliders().empty());
        EXPECT_EQ(ContactCache::GetManifoldCount(), 0u);
    }

    // Size is a float radius for spheres and half extents for boxes; the body is merged into the
    // collision system at once, so the first Run already includes it.
    template <class Shape, class Size>
    DroppedBody& Drop(const XMFLOAT3& position, const XMFLOAT4& rotation, Size size, float mass)
    {
        DroppedBody dropped;
        dropped.owner = std::make_unique<TestObject>(position, rotation);
        dropped.collider = dropped.owner->Add<Shape>(size, true);
        dropped.body = dropped.owner->Add<RigidBody>(dropped.collider, mass);
        dropped.body->gravity = true;
        dropped.collider->SetCollisionResolvingStrategy();
        bodies.push_back(std::move(dropped));
        CollisionSystem::MergePending();
        return bodies.back();
    }

    // What the main loop does per fixed step: every object's FixedUpdate, then the collision step.
    void Run(int steps)
    {
        for (int i = 0; i < steps; ++i)
        {
            for (DroppedBody& dropped : bodies)
                dropped.owner->FixedUpdate();
            CollisionSystem::Step(floor.collider);
        }
    }

    Floor floor;
    std::vector<DroppedBody> bodies;
};

// The support point in the -y direction is the shape's lowest point, so its y is 0 when the shape
// rests on the floor.
float LowestPoint(ICollideable* collider)
{
    return collider->Support(XMFLOAT3(0.0f, -1.0f, 0.0f)).y;
}

float Speed(const RigidBody* body)
{
    const XMFLOAT3& v = body->GetVelocity();
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

float Spin(const RigidBody* body)
{
    const XMFLOAT3 w = body->GetAngularVelocity();
    return std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z);
}
}   // namespace

TEST_F(FloorSimulation, ASphereDroppedOnTheFloorComesToRestAtItsRadius)
{
    DroppedBody& ball = Drop<SphereCollider>(XMFLOAT3(3.0f, 2.0f, -4.0f), XMFLOAT4(0, 0, 0, 1), 0.5f, 1.0f);
    float lowest = 10.0f;
    for (int i = 0; i < 800; ++i)
    {
        Run(1);
        // Tracks the lowest centre height reached; staying above 0.3 means the radius-0.5 ball
        // never sank more than 0.2.
        lowest = std::min(lowest, ball.owner->GetWorldPosition().y);
    }
    const XMFLOAT3 position = ball.owner->GetWorldPosition();
    EXPECT_NEAR(position.y, 0.5f, 0.02f);
    EXPECT_GT(lowest, 0.3f) << "it never sank through";
    EXPECT_NEAR(position.x, 3.0f, 1e-3f);
    EXPECT_NEAR(position.z, -4.0f, 1e-3f);
    EXPECT_LT(Speed(ball.body), 0.05f);
}

struct Tilt
{
    // Angles are radians passed to XMQuaternionRotationRollPitchYaw; height is the starting height
    // of the centre.
    float pitch, yaw, roll, height;
};

// Lets gtest print a parameter readably in failure messages.
void PrintTo(const Tilt& t, std::ostream* out)
{
    *out << "pitch " << t.pitch << ", yaw " << t.yaw << ", roll " << t.roll << " from " << t.height;
}

class TiltedBoxDrop : public FloorSimulation, public ::testing::WithParamInterface<Tilt>
{
};

TEST_P(TiltedBoxDrop, ComesToRestFlatOnTheFloorWithoutSinkingOrDrifting)
{
    const Tilt& t = GetParam();
    XMFLOAT4 tilt;
    XMStoreFloat4(&tilt, XMQuaternionRotationRollPitchYaw(t.pitch, t.yaw, t.roll));
    DroppedBody& box = Drop<OBBCollider>(XMFLOAT3(-2.0f, t.height, 1.0f), tilt, XMFLOAT3(0.5f, 0.5f, 0.5f), 1.0f);
    float lowest = 10.0f;
    for (int i = 0; i < 1500; ++i)
    {
        Run(1);
        lowest = std::min(lowest, LowestPoint(box.collider));
    }
    const XMFLOAT3 position = box.owner->GetWorldPosition();
    EXPECT_GT(lowest, -0.1f) << "it never sank through";
    EXPECT_NEAR(LowestPoint(box.collider), 0.0f, 0.02f);
    // A unit box's centre sits 0.5 up when it rests on a face, about 0.707 (0.5√2) on an edge and
    // about 0.866 (0.5√3) on a corner.
    EXPECT_NEAR(position.y, 0.5f, 0.02f) << "resting on a face, not on an edge or corner";
    // The sum of the x and z offsets from the drop point (-2, 1) must stay under 1.
    EXPECT_LT(std::fabs(position.x + 2.0f) + std::fabs(position.z - 1.0f), 1.0f) << "it did not drift away";
    EXPECT_LT(Speed(box.body), 0.05f);
    EXPECT_LT(Spin(box.body), 0.05f);
    const ContactManifold* manifold = ContactCache::Find(box.collider, floor.collider);
    ASSERT_NE(manifold, nullptr);
    EXPECT_EQ(manifold->pointCount, 4) << "a box at rest stands on four corners";
}

INSTANTIATE_TEST_SUITE_P(Tilts, TiltedBoxDrop,
                         ::testing::Values(Tilt{0.5f, 0.3f, 0.35f, 1.5f}, Tilt{0.9f, 0.0f, 0.2f, 2.0f},
                                           Tilt{0.785f, 0.6f, 0.615f, 3.0f}, Tilt{0.05f, 1.0f, 0.02f, 1.0f}));
