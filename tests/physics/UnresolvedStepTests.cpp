// A step over colliders that report contacts without resolving them (CR_None): nothing moves, so
// every step tells the same contacts. A small scene of one pair per kind of narrow-phase path, each
// overlapping along x or into the floor by a depth that can be read off the placements.
#include "core/Random.h"
#include "physics/BinaryCollider.h"
#include "physics/CapsuleCollider.h"
#include "physics/CollisionSystem.h"
#include "physics/ContactCache.h"
#include "physics/OBBCollider.h"
#include "physics/SphereCollider.h"
#include "tests/physics/PhysicsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace DirectX;

namespace
{
enum class Shape
{
    Sphere,
    Box,
    Capsule,
};

// A sphere of radius 0.5, a box of half extents 0.5 square to the axes, or an upright capsule of
// radius 0.5 whose core reaches 0.7 either side of its centre.
struct UnresolvedPlaced
{
    Shape shape;
    XMFLOAT3 position;
};

// The contact that the collider at place `own` is told of, seen from it.
struct UnresolvedExpected
{
    const char* name;
    size_t own;
    // Place of the other collider; kFloor for the floor.
    size_t other;
    XMFLOAT3 normal;
    float depth;
    // The one coordinate of both contact points that the placements fix: along the normal's axis.
    float ownPoint;
    float otherPoint;
    // The searches over support points stop within a tolerance that grows with the size of the
    // shapes' Minkowski difference, which the floor slab makes about 1400 units across.
    float tolerance;
};

constexpr size_t kFloor = 100;

const std::vector<UnresolvedPlaced>& Placements()
{
    static const std::vector<UnresolvedPlaced> placed = {
        {Shape::Box, {-10.0f, 0.4f, 0.0f}},      // 0: 0.1 into the floor
        {Shape::Capsule, {-5.0f, 1.1f, 0.0f}},   // 1: lowest point at -0.1
        {Shape::Box, {0.0f, 2.0f, 0.0f}},        // 2 and 3: faces 0.2 into each other
        {Shape::Box, {0.8f, 2.0f, 0.0f}},
        {Shape::Box, {5.0f, 2.0f, 0.0f}},   // 4 and 5: the capsule's side 0.1 into the box
        {Shape::Capsule, {5.9f, 2.0f, 0.0f}},
        {Shape::Sphere, {10.0f, 2.0f, 0.0f}},   // 6 and 7: 0.2 into each other
        {Shape::Sphere, {10.8f, 2.0f, 0.0f}},
        {Shape::Sphere, {15.0f, 2.0f, 0.0f}},   // 8 and 9: the sphere 0.1 into the box
        {Shape::Box, {15.9f, 2.0f, 0.0f}},
        {Shape::Capsule, {20.0f, 2.0f, 0.0f}},   // 10 and 11: 0.1 apart, their bounding spheres overlap
        {Shape::Sphere, {21.1f, 2.0f, 0.0f}},
    };
    return placed;
}

// Every contact as the owner of the first collider hears it. Along x the collider further left is
// the pair's first, and the normal points from the other towards it.
const std::vector<UnresolvedExpected>& Contacts()
{
    static const std::vector<UnresolvedExpected> contacts = {
        {"box on the floor", 0, kFloor, {0, 1, 0}, 0.1f, -0.1f, 0.0f, 2.0e-3f},
        {"capsule on the floor", 1, kFloor, {0, 1, 0}, 0.1f, -0.1f, 0.0f, 2.0e-3f},
        {"box against box", 2, 3, {-1, 0, 0}, 0.2f, 0.5f, 0.3f, 1.0e-4f},
        {"box against capsule", 4, 5, {-1, 0, 0}, 0.1f, 5.5f, 5.4f, 1.0e-4f},
        {"sphere against sphere", 6, 7, {-1, 0, 0}, 0.2f, 10.5f, 10.3f, 1.0e-5f},
        {"sphere against box", 8, 9, {-1, 0, 0}, 0.1f, 15.5f, 15.4f, 1.0e-5f},
    };
    return contacts;
}

struct Told
{
    size_t own;
    size_t other;
    CollisionInfo info;
};

struct UnresolvedScene
{
    std::vector<std::unique_ptr<TestObject>> owners;
    std::vector<ICollideable*> colliders;
    std::unique_ptr<TestObject> floorOwner;
    BinaryCollider* floor = nullptr;

    UnresolvedScene()
    {
        floorOwner = std::make_unique<TestObject>(XMFLOAT3(0.0f, 0.0f, 0.0f));
        floor = floorOwner->Add<BinaryCollider>(XMFLOAT3(0.0f, 1.0f, 0.0f), 0.0f);
        for (const UnresolvedPlaced& p : Placements())
        {
            owners.push_back(std::make_unique<TestObject>(p.position));
            TestObject& owner = *owners.back();
            ICollideable* collider = nullptr;
            switch (p.shape)
            {
            case Shape::Sphere:
                collider = owner.Add<SphereCollider>(0.5f, true);
                break;
            case Shape::Box:
                collider = owner.Add<OBBCollider>(XMFLOAT3(0.5f, 0.5f, 0.5f), true);
                break;
            case Shape::Capsule:
                collider = owner.Add<CapsuleCollider>(0.7f, 0.5f);
                break;
            }
            collider->strategy = CR_None;
            colliders.push_back(collider);
        }
        CollisionSystem::MergePending();
    }

    size_t Place(const ICollideable* collider) const
    {
        for (size_t i = 0; i < colliders.size(); ++i)
            if (colliders[i] == collider)
                return i;
        return kFloor;
    }

    // One step; what each collider's owner was told in it, in the order told.
    std::vector<Told> Step()
    {
        for (auto& owner : owners)
            owner->calls.clear();
        floorOwner->calls.clear();
        std::vector<Told> told;
        CollisionSystem::Step(floor);
        for (size_t i = 0; i < owners.size(); ++i)
            for (const TestObject::Call& call : owners[i]->calls)
                told.push_back(Told{i, Place(call.other), call.info});
        return told;
    }
};

class UnresolvedStepTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        CollisionSystem::UsePlainStep(false);
        EXPECT_TRUE(CollisionSystem::GetActiveColliders().empty());
        EXPECT_EQ(ContactCache::GetManifoldCount(), 0u);
    }
};

// The coordinate of the point along the axis of the normal, which lies along x, y or z.
float Along(const XMFLOAT3& point, const XMFLOAT3& normal)
{
    return point.x * std::fabs(normal.x) + point.y * std::fabs(normal.y) + point.z * std::fabs(normal.z);
}
}   // namespace

TEST_F(UnresolvedStepTest, EveryStepTellsTheSameContactsWithTheirDepthsAndNormals)
{
    Random::SeedWith("General", 4242);
    UnresolvedScene scene;
    for (int step = 0; step < 3; ++step)
    {
        SCOPED_TRACE("step " + std::to_string(step));
        const std::vector<Told> told = scene.Step();
        // Both sides of each contact but the floor's hear of it.
        size_t expectedCount = 0;
        for (const UnresolvedExpected& e : Contacts())
            expectedCount += e.other == kFloor ? 1 : 2;
        ASSERT_EQ(told.size(), expectedCount);
        EXPECT_EQ(scene.floorOwner->calls.size(), 2u);

        for (const UnresolvedExpected& e : Contacts())
        {
            SCOPED_TRACE(e.name);
            const Told* own = nullptr;
            const Told* other = nullptr;
            for (const Told& t : told)
            {
                if (t.own == e.own)
                    own = &t;
                if (t.own == e.other)
                    other = &t;
            }
            ASSERT_NE(own, nullptr);
            EXPECT_EQ(own->other, e.other);
            EXPECT_TRUE(Near3(own->info.normal, e.normal, e.tolerance));
            EXPECT_NEAR(own->info.depth, e.depth, e.tolerance);
            EXPECT_NEAR(Along(own->info.pointA, e.normal), e.ownPoint, e.tolerance);
            EXPECT_NEAR(Along(own->info.pointB, e.normal), e.otherPoint, e.tolerance);
            if (e.other == kFloor)
                continue;
            // The other side hears the same contact turned round.
            ASSERT_NE(other, nullptr);
            EXPECT_EQ(other->other, e.own);
            EXPECT_TRUE(Near3(other->info.normal, XMFLOAT3(-e.normal.x, -e.normal.y, -e.normal.z), e.tolerance));
            EXPECT_NEAR(other->info.depth, e.depth, e.tolerance);
            EXPECT_EQ(std::memcmp(&other->info.pointA, &own->info.pointB, sizeof(XMFLOAT3)), 0);
        }
        for (size_t i = 0; i < scene.owners.size(); ++i)
            EXPECT_TRUE(Near3(scene.owners[i]->GetWorldPosition(), Placements()[i].position, 1.0e-6f))
                << "nothing moves: collider " << i;
    }
}

TEST_F(UnresolvedStepTest, TellsExactlyWhatThePlainStepTells)
{
    std::vector<Told> runs[2];
    for (bool plain : {true, false})
    {
        CollisionSystem::UsePlainStep(plain);
        Random::SeedWith("General", 777);
        UnresolvedScene scene;
        for (int step = 0; step < 3; ++step)
        {
            const std::vector<Told> told = scene.Step();
            runs[plain ? 0 : 1].insert(runs[plain ? 0 : 1].end(), told.begin(), told.end());
        }
    }
    CollisionSystem::UsePlainStep(false);
    const std::vector<Told>& plain = runs[0];
    const std::vector<Told>& fast = runs[1];
    ASSERT_EQ(fast.size(), plain.size());
    ASSERT_FALSE(plain.empty());
    for (size_t i = 0; i < plain.size(); ++i)
    {
        SCOPED_TRACE("contact " + std::to_string(i));
        EXPECT_EQ(fast[i].own, plain[i].own);
        EXPECT_EQ(fast[i].other, plain[i].other);
        EXPECT_EQ(std::memcmp(&fast[i].info, &plain[i].info, sizeof(CollisionInfo)), 0);
    }
}
