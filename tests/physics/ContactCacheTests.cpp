/*
 * Tests the contact cache that keeps one manifold of up to four points per collider pair across
 * steps. The fixture stands a unit box with a rigid body just into a floor slab and feeds
 * hand-made floor contacts straight to AddContact, with the clock pinned through OverrideNow so
 * elapsed time is under the test's control. The tests cover which point is dropped when a fifth
 * arrives, how a pair seen in either order shares one manifold, when stored points are kept or
 * forgotten as the box moves or time passes, and that manifolds go away once bodies are destroyed.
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

#include <memory>

using namespace DirectX;

namespace
{
// Four contact points and the index ChooseDropped is expected to return for them.
struct DropCase
{
    const char* name;
    XMFLOAT3 points[4];
    int dropped;
};

// A box (rigid body) standing on the floor (static); contacts are made up directly.
class ContactCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MyTime* time = MyTime::Instance();
        time->fixedDeltaTime = time->configuredFixedDeltaTime = 0.01f;
        // Pinning the clock at 100 s before Reset makes elapsed time count from there, so 100.8 s
        // later reads as 0.8 elapsed seconds.
        SetClock(100.0);
        time->Reset();
        box = boxOwner->Add<OBBCollider>(XMFLOAT3(0.5f, 0.5f, 0.5f), false);
        body = boxOwner->Add<RigidBody>(box, 1.0f);
        box->SetCollisionResolvingStrategy();
    }

    void TearDown() override
    {
        // Destroying the box first lets the check below confirm that its manifold went with it.
        boxOwner.reset();
        EXPECT_EQ(ContactCache::GetManifoldCount(), 0u);
        MyTime::Instance()->OverrideNow(-1.0);
        MyTime::Instance()->Reset();
    }

    void SetClock(double seconds)
    {
        MyTime::Instance()->OverrideNow(seconds);
        MyTime::Instance()->Update();
    }

    // A contact of the box's bottom with the floor at (x, z), depth d.
    CollisionInfo FloorContact(float x, float z, float depth)
    {
        CollisionInfo info;
        const XMFLOAT3 centre = boxOwner->GetWorldPosition();
        // The box centre starts at y 0.49, so its bottom face is at -0.01 and pointA sits there;
        // with depth 0.01, pointB lands on the floor surface at y 0.
        info.pointA = XMFLOAT3(centre.x + x, centre.y - 0.5f, centre.z + z);
        info.pointB = XMFLOAT3(centre.x + x, centre.y - 0.5f + depth, centre.z + z);
        info.normal = XMFLOAT3(0.0f, 1.0f, 0.0f);
        // tangent2 is normal × tangent1: (0, 1, 0) × (0, 0, -1) = (-1, 0, 0).
        info.tangent1 = XMFLOAT3(0.0f, 0.0f, -1.0f);
        info.tangent2 = XMFLOAT3(-1.0f, 0.0f, 0.0f);
        info.depth = depth;
        return info;
    }

    const ContactManifold& Manifold()
    {
        const ContactManifold* manifold = ContactCache::Find(box, floor);
        EXPECT_NE(manifold, nullptr);
        // If Find returns null, the expectation above fails and an empty manifold is handed back
        // instead of dereferencing null.
        static const ContactManifold empty;
        return manifold ? *manifold : empty;
    }

    bool HasPointAt(float x, float z)
    {
        const ContactManifold& m = Manifold();
        const XMFLOAT3 centre = boxOwner->GetWorldPosition();
        // Only x and z are compared, within 1e-4, against the spot relative to the current centre;
        // height is ignored.
        for (int i = 0; i < m.pointCount; ++i)
            if (std::fabs(m.points[i].worldPointA.x - (centre.x + x)) < 1e-4f &&
                std::fabs(m.points[i].worldPointA.z - (centre.z + z)) < 1e-4f)
                return true;
        return false;
    }

    // The quaternion with sin and cos of π/4 on x and w turns the node 90° about x; the owner is
    // scaled by 1000.
    TestObject floorOwner{XMFLOAT3(0.0f, 0.0f, 0.0f),
                          XMFLOAT4(std::sin(XM_PI / 4.0f), 0.0f, 0.0f, std::cos(XM_PI / 4.0f)), 1000.0f};
    // Declared after floorOwner because members initialise in declaration order and this collider
    // is added to that owner.
    BinaryCollider* floor = floorOwner.Add<BinaryCollider>(XMFLOAT3(0.0f, 1.0f, 0.0f), 0.0f);
    std::unique_ptr<TestObject> boxOwner = std::make_unique<TestObject>(XMFLOAT3(2.0f, 0.49f, -3.0f));
    OBBCollider* box = nullptr;
    RigidBody* body = nullptr;
};
}   // namespace

TEST(ContactCacheChoice, TheDroppedPointIsTheOneOutsideTheLargestTriangle)
{
    // In the first row, (1, 0.5) in x and z lies inside the triangle (0, 0), (2, 0), (2, 2), whose
    // area 2 is the largest any three of the points span.
    const DropCase cases[] = {
        // Floor contacts differ in x and z only; the point inside the others' triangle goes.
        {"floor, inner first", {{1, 0, 0.5f}, {0, 0, 0}, {2, 0, 0}, {2, 0, 2}}, 0},
        {"floor, inner second", {{0, 0, 0}, {1, 0, 0.5f}, {2, 0, 0}, {2, 0, 2}}, 1},
        {"floor, inner third", {{0, 0, 0}, {2, 0, 0}, {1, 0, 0.5f}, {2, 0, 2}}, 2},
        {"floor, inner last", {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {1, 0, 0.5f}}, 3},
        {"wall, inner first", {{5, 1, 0.5f}, {5, 0, 0}, {5, 2, 0}, {5, 2, 2}}, 0},
        {"slope, inner second", {{0, 0, 0}, {1, 1, 0.5f}, {2, 2, 0}, {2, 2, 2}}, 1},
        // Ties go to the first triangle: a square drops its last corner.
        {"square", {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, 3},
    };
    for (const DropCase& c : cases)
    {
        // The case name is streamed so a failure says which row broke.
        EXPECT_EQ(ContactCache::ChooseDropped(c.points[0], c.points[1], c.points[2], c.points[3]), c.dropped) << c.name;
    }
}

TEST_F(ContactCacheTest, TheFirstContactMakesAManifoldOfOnePointInTheCallsOrder)
{
    ContactCache::AddContact(box, floor, FloorContact(0.5f, 0.5f, 0.01f));
    const ContactManifold& m = Manifold();
    EXPECT_EQ(m.firstCollider, box);
    EXPECT_EQ(m.secondCollider, floor);
    EXPECT_EQ(m.pointCount, 1);
    EXPECT_TRUE(Near3(m.normal, XMFLOAT3(0.0f, 1.0f, 0.0f), 0.0f));
    // Both argument orders give the same pointer, so one manifold serves the pair.
    EXPECT_EQ(ContactCache::Find(floor, box), &m) << "both orders find the one manifold";

    // The same place again adds nothing; the other order is mirrored into the manifold's view.
    CollisionInfo again = FloorContact(0.51f, 0.5f, 0.01f);
    // Mirrored into floor-versus-box form to match the argument order; x 0.51 lies 0.01 from the
    // stored point, and the test expects no new point and a normal still pointing up.
    again.Mirror();
    ContactCache::AddContact(floor, box, again);
    EXPECT_EQ(Manifold().pointCount, 1);
    EXPECT_EQ(Manifold().firstCollider, box);
    EXPECT_TRUE(Near3(Manifold().normal, XMFLOAT3(0.0f, 1.0f, 0.0f), 1e-6f));

    // Built the same way in a lambda: (-0.5, 0.5) is 1 away from the stored point, so it is kept
    // as a second point.
    ContactCache::AddContact(floor, box,
                             [&]
                             {
                                 CollisionInfo other = FloorContact(-0.5f, 0.5f, 0.01f);
                                 other.Mirror();
                                 return other;
                             }());
    EXPECT_EQ(Manifold().pointCount, 2);
    EXPECT_TRUE(HasPointAt(-0.5f, 0.5f));
}

TEST_F(ContactCacheTest, PointsFollowTheBodiesAndAreForgottenWhenTheyPartOrSlide)
{
    ContactCache::AddContact(box, floor, FloorContact(0.5f, 0.5f, 0.01f));
    ContactCache::AddContact(box, floor, FloorContact(-0.5f, 0.5f, 0.01f));
    ASSERT_EQ(Manifold().pointCount, 2);

    // Sinking a little deeper keeps the points, with their new depth.
    boxOwner->Translate(XMFLOAT3(0.0f, -0.02f, 0.0f));
    // FloorContact reads the moved centre; the test expects the two older points refreshed to
    // depth 0.03, the 0.01 they had plus the 0.02 sink.
    ContactCache::AddContact(box, floor, FloorContact(0.5f, -0.5f, 0.03f));
    ASSERT_EQ(Manifold().pointCount, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(Manifold().points[i].depth, 0.03f, 1e-4f);

    // Sliding 0.02 along x forgets the old points.
    boxOwner->Translate(XMFLOAT3(0.02f, 0.0f, 0.0f));
    ContactCache::AddContact(box, floor, FloorContact(-0.5f, -0.5f, 0.03f));
    EXPECT_EQ(Manifold().pointCount, 1);

    // Lifting 0.2 above the floor forgets them too.
    ContactCache::AddContact(box, floor, FloorContact(0.5f, -0.5f, 0.03f));
    boxOwner->Translate(XMFLOAT3(0.0f, 0.2f, 0.0f));
    // After the lift both stored points sit 0.2 from where the box now is, and the new contact
    // starts the manifold over.
    ContactCache::AddContact(box, floor, FloorContact(0.0f, 0.0f, 0.01f));
    EXPECT_EQ(Manifold().pointCount, 1);
}

TEST_F(ContactCacheTest, AFifthPointReplacesTheRightOne)
{
    // The corner (-0.5, -0.5) is the deepest and always stays.
    const float corners[4][3] = {
        {0.5f, 0.5f, 0.01f}, {-0.5f, 0.5f, 0.01f}, {-0.5f, -0.5f, 0.012f}, {0.5f, -0.5f, 0.01f}};
    for (const auto& c : corners)
        ContactCache::AddContact(box, floor, FloorContact(c[0], c[1], c[2]));
    ASSERT_EQ(Manifold().pointCount, 4);

    // Shallower and inside the triangle of the other three corners: it does not enter.
    ContactCache::AddContact(box, floor, FloorContact(0.1f, 0.1f, 0.005f));
    EXPECT_EQ(Manifold().pointCount, 4);
    EXPECT_FALSE(HasPointAt(0.1f, 0.1f));

    // Shallower, but spanning a larger triangle with two of them: it replaces the corner it covers.
    ContactCache::AddContact(box, floor, FloorContact(0.6f, 0.6f, 0.005f));
    EXPECT_EQ(Manifold().pointCount, 4);
    EXPECT_TRUE(HasPointAt(0.6f, 0.6f));
    EXPECT_FALSE(HasPointAt(0.5f, 0.5f)) << "the corner inside the new triangle went";
    EXPECT_TRUE(HasPointAt(-0.5f, -0.5f));

    // Deeper than all four: it always enters.
    ContactCache::AddContact(box, floor, FloorContact(0.0f, 0.0f, 0.02f));
    // Depth 0.02 beats the corner's 0.012, the deepest stored, and the manifold still holds four
    // points.
    EXPECT_EQ(Manifold().pointCount, 4);
    EXPECT_TRUE(HasPointAt(0.0f, 0.0f));
}

TEST_F(ContactCacheTest, APairTouchingAgainLaterStartsAfreshAndIdlePairsAreDropped)
{
    ContactCache::AddContact(box, floor, FloorContact(0.5f, 0.5f, 0.01f));
    ContactCache::AddContact(box, floor, FloorContact(-0.5f, 0.5f, 0.01f));
    // 0.2 s after the first two contacts, the third joins them.
    SetClock(100.2);
    ContactCache::AddContact(box, floor, FloorContact(-0.5f, -0.5f, 0.01f));
    EXPECT_EQ(Manifold().pointCount, 3) << "0.2 s later the points are kept";

    // Here 0.8 s after the start and 0.6 s after the last contact, the stored points are dropped
    // before the new one is added.
    SetClock(100.8);
    ContactCache::AddContact(box, floor, FloorContact(0.5f, -0.5f, 0.01f));
    EXPECT_EQ(Manifold().pointCount, 1) << "0.6 s later the pair starts from nothing";

    // The cache works in elapsed seconds: the last contact was at 0.8.
    ContactCache::RemoveStale(1.0f);
    // RemoveStale(1.0) comes 0.2 s after the last contact and keeps the pair; RemoveStale(1.2)
    // comes 0.4 s after it and removes the pair.
    EXPECT_EQ(ContactCache::GetManifoldCount(), 1u);
    ContactCache::RemoveStale(1.2f);
    EXPECT_EQ(ContactCache::GetManifoldCount(), 0u) << "a pair that stopped touching leaves the cache";
}

TEST_F(ContactCacheTest, TheCacheStaysSmallOverManyBouncingBodies)
{
    std::vector<std::unique_ptr<TestObject>> owners;
    for (int i = 0; i < 20; ++i)
    {
        // Balls sit 2 apart with radius 0.5, so they never touch each other and only ball–floor
        // pairs form; each starts 0.1 above the floor.
        owners.push_back(std::make_unique<TestObject>(XMFLOAT3(static_cast<float>(i) * 2.0f, 0.6f, 10.0f)));
        SphereCollider* ball = owners.back()->Add<SphereCollider>(0.5f, true);
        RigidBody* ballBody = owners.back()->Add<RigidBody>(ball, 1.0f);
        ballBody->gravity = true;
        // Full restitution and no damping keep them bouncing, so contacts keep forming and ending
        // over the whole run.
        ballBody->SetRestitution(1.0f);
        ballBody->SetLinearDamping(0.0f);
        ball->SetCollisionResolvingStrategy();
    }
    CollisionSystem::MergePending();
    size_t most = 0;
    for (int step = 0; step < 3000; ++step)
    {
        // The clock jumps 0.1 s every 10 steps, matching ten steps of the 0.01 s fixed step.
        if (step % 10 == 0)
            SetClock(100.0 + step * 0.01);
        for (auto& owner : owners)
            owner->FixedUpdate();
        CollisionSystem::Step(floor);
        most = std::max(most, ContactCache::GetManifoldCount());
    }
    EXPECT_LE(most, 20u) << "one manifold per touching pair at most";
    EXPECT_GT(most, 0u);
    // Clearing destroys every ball together with its body and collider.
    owners.clear();
    EXPECT_EQ(ContactCache::GetManifoldCount(), 0u) << "destroying the bodies leaves no manifold behind";
}
