/*
 * Tests the collision system's active and pending lists, broad phase, pair steps, floor pass,
 * compound descent and queries, using fixture-owned TestObjects that record each notification they
 * receive. Each test adds colliders through owners, calls MergePending so they become active, then
 * runs BroadPhase, Step, Collide or Query and checks the recorded calls. TearDown destroys every
 * object and then expects the active list, the pending list and the contact cache to be empty, so
 * a collider must leave all three when its owner goes. Named random streams are seeded per test,
 * so each scene repeats exactly.
 */
#include "core/Random.h"
#include "physics/BinaryCollider.h"
#include "physics/CapsuleCollider.h"
#include "physics/CollisionSystem.h"
#include "physics/ContactCache.h"
#include "physics/OBBCollider.h"
#include "physics/RigidBody.h"
#include "physics/SphereCollider.h"
#include "tests/physics/PhysicsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <utility>
#include <vector>

using namespace DirectX;

namespace
{
// Quaternion in (x, y, z, w) order with w = 1, the default rotation for objects made through
// Object.
const XMFLOAT4 kSystemIdentity(0.0f, 0.0f, 0.0f, 1.0f);

class CollisionSystemTest : public ::testing::Test
{
protected:
    // Seeds the "General" stream before every test so that anything drawing from it behaves the
    // same on each run.
    void SetUp() override { Random::SeedWith("General", 4242); }
    void TearDown() override
    {
        // Destroying the objects first is what empties the lists; checking before this line would
        // still find the owners' colliders registered.
        objects.clear();
        EXPECT_TRUE(CollisionSystem::GetActiveColliders().empty()) << "destroyed colliders leave the active list";
        EXPECT_TRUE(CollisionSystem::GetPendingColliders().empty()) << "destroyed colliders leave the pending list";
        EXPECT_EQ(ContactCache::GetManifoldCount(), 0u) << "destroyed colliders leave the contact cache";
    }

    // The fixture keeps ownership, so the returned pointer stays valid until TearDown and tests
    // need not delete anything.
    TestObject* Object(const XMFLOAT3& position, const XMFLOAT4& rotation = kSystemIdentity)
    {
        objects.push_back(std::make_unique<TestObject>(position, rotation));
        return objects.back().get();
    }

    std::vector<std::unique_ptr<TestObject>> objects;
};

using PairSet = std::set<std::pair<ICollideable*, ICollideable*>>;

// Puts the lower pointer first, so a pair reported as (a, b) or (b, a) is a single entry in a
// PairSet.
std::pair<ICollideable*, ICollideable*> Ordered(ICollideable* a, ICollideable* b)
{
    return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
}

// Reference overlap test on bounding spheres, comparing squared distance to squared reach to avoid
// a square root. It is strict: radii 0.5 and 0.5 with centres exactly 1.0 apart give 1 < 1, which
// is false.
bool SpheresOverlap(ICollideable* a, ICollideable* b)
{
    const BoundingSphere sa = a->GetBoundingSphere();
    const BoundingSphere sb = b->GetBoundingSphere();
    const float dx = sa.centre.x - sb.centre.x, dy = sa.centre.y - sb.centre.y, dz = sa.centre.z - sb.centre.z;
    const float reach = sa.radius + sb.radius;
    return dx * dx + dy * dy + dz * dz < reach * reach;
}

// Four signed draws normalised into a rotation; each call consumes four values from "Scene", so
// the whole layout depends on the order of calls.
XMFLOAT4 SystemRandomRotation()
{
    XMVECTOR q = XMVectorSet(Random::NextSignedFloat("Scene"), Random::NextSignedFloat("Scene"),
                             Random::NextSignedFloat("Scene"), Random::NextSignedFloat("Scene"));
    XMFLOAT4 rotation;
    XMStoreFloat4(&rotation, XMQuaternionNormalize(q));
    return rotation;
}
}   // namespace

TEST_F(CollisionSystemTest, BroadPhaseFindsExactlyTheOverlappingPairsOfARandomScene)
{
    // Fixed seed keeps the scene identical, so the density thresholds below stay met.
    Random::SeedWith("Scene", 2024);
    std::vector<ICollideable*> colliders;
    for (int i = 0; i < 300; ++i)
    {
        // Spread widely in x and z but only a little in y, giving a flat, wide heap with enough
        // neighbours.
        const XMFLOAT3 position(20.0f * Random::NextSignedFloat("Scene"), 4.0f * Random::NextFloat("Scene"),
                                20.0f * Random::NextSignedFloat("Scene"));
        TestObject* owner = Object(position, SystemRandomRotation());
        switch (i % 3)
        {
        case 0:
            colliders.push_back(owner->Add<SphereCollider>(0.5f, true));
            break;
        case 1:
            colliders.push_back(owner->Add<OBBCollider>(XMFLOAT3(0.5f, 0.5f, 0.5f), true));
            break;
        default:
            colliders.push_back(owner->Add<CapsuleCollider>(0.7f, 0.5f));
            break;
        }
    }
    // Colliders added by Add wait in the pending list; without this merge BroadPhase would see
    // none.
    CollisionSystem::MergePending();

    // The second round runs after every object has moved along x, so the broad phase must cope
    // with a changed order.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round == 0 ? "first sort" : "after moving every collider");
        PairSet broad;
        for (const ColliderPair& pair : CollisionSystem::BroadPhase())
        {
            // insert returns false on a repeat, which catches a pair reported twice in either
            // order.
            EXPECT_TRUE(broad.insert(Ordered(pair.first, pair.second)).second) << "each pair is reported once";
        }
        PairSet brute;
        size_t intersecting = 0;
        for (size_t i = 0; i < colliders.size(); ++i)
        {
            for (size_t j = i + 1; j < colliders.size(); ++j)
            {
                if (SpheresOverlap(colliders[i], colliders[j]))
                    brute.insert(Ordered(colliders[i], colliders[j]));
                CollisionInfo info;
                // Any pair that truly intersects must also be a broad-phase pair, or the step
                // would never test it.
                if (CollisionSystem::Intersect(colliders[i], colliders[j], info))
                {
                    ++intersecting;
                    EXPECT_TRUE(broad.count(Ordered(colliders[i], colliders[j]))) << "a touching pair was missed";
                }
            }
        }
        // Exact equality: the broad phase reports precisely the bounding-sphere overlaps, no more
        // and no fewer.
        EXPECT_EQ(broad, brute);
        EXPECT_GT(brute.size(), 20u) << "the scene is dense enough to mean something";
        EXPECT_GT(intersecting, 10u);

        const std::vector<ICollideable*>& sorted = CollisionSystem::GetActiveColliders();
        ASSERT_EQ(sorted.size(), colliders.size());
        // Only checks that no element sorts before its predecessor, so equal left ends in either
        // order pass.
        for (size_t i = 1; i < sorted.size(); ++i)
            EXPECT_FALSE(CollisionSystem::CompareMinX(sorted[i], sorted[i - 1])) << "sorted by the left end in x";

        // Only x changes, by up to three units, which reshuffles the x order that the broad phase
        // sorts on.
        for (auto& object : objects)
            object->Translate(XMFLOAT3(3.0f * Random::NextSignedFloat("Scene"), 0.0f, 0.0f));
    }
}

TEST_F(CollisionSystemTest, ACapsuleIsFoundNearItsEnds)
{
    // A sphere just above the upper cap of an upright capsule: inside the capsule's reach (1.2) but
    // far outside its radius (0.5).
    TestObject* capsuleOwner = Object(XMFLOAT3(0.0f, 0.0f, 0.0f));
    CapsuleCollider* capsule = capsuleOwner->Add<CapsuleCollider>(0.7f, 0.5f);
    TestObject* sphereOwner = Object(XMFLOAT3(0.0f, 1.5f, 0.0f));
    SphereCollider* sphere = sphereOwner->Add<SphereCollider>(0.4f, true);
    CollisionSystem::MergePending();

    // Reach is height plus radius: 0.7 + 0.5 = 1.2. The sphere at 1.5 with radius 0.4 is 1.5 < 1.6
    // away, so the pair is reported.
    EXPECT_NEAR(capsule->GetBoundingSphere().radius, 1.2f, 1e-6f);
    const std::vector<ColliderPair>& pairs = CollisionSystem::BroadPhase();
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(Ordered(pairs[0].first, pairs[0].second), Ordered(capsule, sphere));
    // any_of rather than an exact count, because Query also lists a registered collider meeting
    // itself.
    std::vector<ColliderContact> contacts = CollisionSystem::Query(sphere, -1);
    const bool foundCapsule =
        std::any_of(contacts.begin(), contacts.end(), [capsule](const ColliderContact& c) { return c.b == capsule; });
    EXPECT_TRUE(foundCapsule);
}

TEST_F(CollisionSystemTest, RegisteringTwiceListsOnceAndDestroyingLeavesNothing)
{
    TestObject* owner = Object(XMFLOAT3(0.0f, 0.0f, 0.0f));
    SphereCollider* sphere = owner->Add<SphereCollider>(0.5f, true);
    // Add already registered the sphere, so this second registration must not create a second
    // pending entry.
    CollisionSystem::Register(sphere);
    EXPECT_EQ(CollisionSystem::GetPendingColliders().size(), 1u);
    CollisionSystem::MergePending();
    // Registering an active collider neither duplicates it in the active list nor puts it back in
    // pending.
    CollisionSystem::Register(sphere);
    EXPECT_EQ(CollisionSystem::GetActiveColliders().size(), 1u);
    EXPECT_TRUE(CollisionSystem::GetPendingColliders().empty());

    // A second collider that is only pending leaves the pending list, also with an active list.
    SphereCollider* other = owner->Add<SphereCollider>(0.5f, true);
    EXPECT_EQ(CollisionSystem::GetPendingColliders().size(), 1u);
    // Removing a collider that is only pending must clear it from pending even while another
    // collider is active.
    owner->RemoveComponent(other);
    EXPECT_TRUE(CollisionSystem::GetPendingColliders().empty());

    owner->RemoveComponent(sphere);
    EXPECT_TRUE(CollisionSystem::GetActiveColliders().empty());
}

TEST_F(CollisionSystemTest, CompoundMembershipMovesCollidersInAndOutOfTheLists)
{
    TestObject* owner = Object(XMFLOAT3(0.0f, 0.0f, 0.0f));
    SphereCollider* compound = owner->Add<SphereCollider>(2.0f, true);
    SphereCollider* part = owner->Add<SphereCollider>(0.5f, true);
    CollisionSystem::MergePending();
    // Becoming a child takes the part out of the lists; only the compound stays active.
    compound->AddChild(part);
    EXPECT_EQ(part->GetParent(), compound);
    EXPECT_FALSE(part->IsRegistered());
    EXPECT_EQ(CollisionSystem::GetActiveColliders().size(), 1u);

    // Detaching makes the collider top level again, but it is registered as pending, not active,
    // until the next merge.
    part->MakeTopLevel();
    EXPECT_EQ(part->GetParent(), nullptr);
    EXPECT_FALSE(compound->HasChildren());
    EXPECT_EQ(CollisionSystem::GetPendingColliders().size(), 1u);
    part->MakeTopLevel();
    EXPECT_EQ(CollisionSystem::GetPendingColliders().size(), 1u);

    // A child made directly under the compound is never registered; it lives only in the compound.
    SphereCollider* child = owner->Add<SphereCollider>(compound, 0.25f);
    EXPECT_EQ(child->GetParent(), compound);
    // Destroying the compound orphans its child but leaves it unregistered; the owner still holds
    // it until TearDown.
    owner->RemoveComponent(compound);
    EXPECT_EQ(child->GetParent(), nullptr) << "the children of a destroyed compound have no parent";
    EXPECT_FALSE(child->IsRegistered());
    EXPECT_EQ(CollisionSystem::GetActiveColliders().size(), 0u);
}

TEST_F(CollisionSystemTest, BothSidesHearOfTheContactAfterTheResponse)
{
    TestObject* boxOwner = Object(XMFLOAT3(0.0f, 0.0f, 0.0f));
    OBBCollider* box = boxOwner->Add<OBBCollider>(XMFLOAT3(1.0f, 1.0f, 1.0f), true);
    TestObject* ballOwner = Object(XMFLOAT3(0.3f, 1.3f, 0.0f));
    SphereCollider* ball = ballOwner->Add<SphereCollider>(0.5f, true);
    // The ball is the side that moves; the test does not check the box's placement.
    ball->strategy = CR_Separation;
    CollisionSystem::MergePending();

    CollisionSystem::Step(nullptr);
    ASSERT_EQ(ballOwner->calls.size(), 1u);
    ASSERT_EQ(boxOwner->calls.size(), 1u);
    const TestObject::Call& ballCall = ballOwner->calls[0];
    const TestObject::Call& boxCall = boxOwner->calls[0];
    EXPECT_EQ(ballCall.own, ball);
    EXPECT_EQ(ballCall.other, box);
    EXPECT_EQ(boxCall.own, box);
    EXPECT_EQ(boxCall.other, ball);
    // Each side's normal points from the other collider towards it.
    EXPECT_TRUE(Near3(ballCall.info.normal, XMFLOAT3(0.0f, 1.0f, 0.0f), 1e-2f));
    EXPECT_TRUE(Near3(boxCall.info.normal, XMFLOAT3(0.0f, -1.0f, 0.0f), 1e-2f));
    // The box's top is at 1.0 and the ball's bottom at 1.3 - 0.5 = 0.8, giving depth 0.2.
    EXPECT_NEAR(ballCall.info.depth, 0.2f, 2e-3f);
    // Both records describe the same contact mirrored, so the box's own point is the ball's other
    // point exactly.
    EXPECT_TRUE(Near3(boxCall.info.pointA, ballCall.info.pointB, 0.0f));
    // The push (1.1 * depth along the normal) was done before anyone was told.
    EXPECT_TRUE(Near3(ballCall.positionAtCall, XMFLOAT3(0.3f, 1.3f + 0.22f, 0.0f), 5e-3f));
    EXPECT_TRUE(Near3(ballOwner->GetWorldPosition(), ballCall.positionAtCall, 0.0f));

    // Listeners hear the same as the owner; the owner's answer is the one returned.
    TestObject* listener = Object(XMFLOAT3(50.0f, 0.0f, 0.0f));
    listener->answer = true;
    ball->AddListener(listener);
    // Added twice yet told once below, so duplicate listeners are not listed twice.
    ball->AddListener(listener);
    ball->AddListener(ballOwner);
    EXPECT_TRUE(ball->IsListener(ballOwner));
    EXPECT_TRUE(ball->IsListener(listener));
    // The listener answers true but the call returns false, the owner's answer.
    EXPECT_FALSE(ball->NotifyCollision(box, ballCall.info));
    ASSERT_EQ(listener->calls.size(), 1u);
    EXPECT_EQ(listener->calls[0].own, ball);
    EXPECT_EQ(ballOwner->calls.size(), 2u) << "the owner is told once, not again as a listener";
}

TEST_F(CollisionSystemTest, TheFloorIsTestedAgainstEveryActiveCollider)
{
    TestObject* floorOwner = Object(XMFLOAT3(0.0f, 0.0f, 0.0f));
    BinaryCollider* floor = floorOwner->Add<BinaryCollider>(XMFLOAT3(0.0f, 1.0f, 0.0f), 0.0f);
    // The floor collider is never registered and defaults to static; it is tested only when passed
    // to Step.
    EXPECT_FALSE(floor->IsRegistered());
    EXPECT_EQ(floor->GetStrategy(), CR_Static);
    // Centre 0.4 above a plane at y = 0 with radius 0.5 puts the ball 0.1 into the floor.
    TestObject* ballOwner = Object(XMFLOAT3(5.0f, 0.5f - 0.1f, -7.0f));
    ballOwner->Add<SphereCollider>(0.5f, true)->strategy = CR_None;
    // Its nearest x is 1000.6 - 0.5 = 1000.1, outside the slab, so although it dips below y = 0 it
    // gets no contact.
    TestObject* farOwner = Object(XMFLOAT3(1000.6f, 0.4f, 0.0f));
    farOwner->Add<SphereCollider>(0.5f, true);
    CollisionSystem::MergePending();

    CollisionSystem::Step(nullptr);
    EXPECT_TRUE(ballOwner->calls.empty()) << "without terrain only the broad-phase pairs are tested";

    CollisionSystem::Step(floor);
    ASSERT_EQ(ballOwner->calls.size(), 1u);
    EXPECT_NEAR(ballOwner->calls[0].info.depth, 0.1f, 2e-3f);
    EXPECT_TRUE(Near3(ballOwner->calls[0].info.normal, XMFLOAT3(0.0f, 1.0f, 0.0f), 1e-2f));
    ASSERT_EQ(floorOwner->calls.size(), 1u);
    EXPECT_TRUE(Near3(floorOwner->calls[0].info.normal, XMFLOAT3(0.0f, -1.0f, 0.0f), 1e-2f));
    EXPECT_TRUE(farOwner->calls.empty()) << "beyond the slab's 1000 units there is no floor";
    EXPECT_TRUE(Near3(ballOwner->GetWorldPosition(), XMFLOAT3(5.0f, 0.4f, -7.0f), 0.0f)) << "CR_None is not moved";

    // The slab ignores its node: moving or scaling the owner changes nothing.
    floorOwner->SetPosition(0.0f, -50.0f, 0.0f);
    floorOwner->SetScale(1000.0f);
    ballOwner->calls.clear();
    CollisionSystem::Step(floor);
    ASSERT_EQ(ballOwner->calls.size(), 1u);
    EXPECT_NEAR(ballOwner->calls[0].info.depth, 0.1f, 2e-3f);
}

TEST_F(CollisionSystemTest, CompoundChildrenAreTestedWhenTheOwnerAsks)
{
    TestObject* compoundOwner = Object(XMFLOAT3(0.0f, 0.0f, 0.0f));
    SphereCollider* compound = compoundOwner->Add<SphereCollider>(2.0f, true);
    compound->strategy = CR_None;
    // Child at x 1.5 with radius 0.5 is 0.8 from the probe, so they overlap; the far child at -1.5
    // is 3.8 away and stays apart.
    SphereCollider* nearChild = compoundOwner->Add<SphereCollider>(compound, 0.5f);
    nearChild->SetPosition(1.5f, 0.0f, 0.0f);
    SphereCollider* farChild = compoundOwner->Add<SphereCollider>(compound, 0.5f);
    farChild->SetPosition(-1.5f, 0.0f, 0.0f);
    // At 2.3 the probe overlaps the compound's radius of 2 by 0.2.
    TestObject* probeOwner = Object(XMFLOAT3(2.3f, 0.0f, 0.0f));
    SphereCollider* probe = probeOwner->Add<SphereCollider>(0.5f, true);
    probe->strategy = CR_None;
    CollisionSystem::MergePending();

    CollisionSystem::Step(nullptr);
    ASSERT_EQ(probeOwner->calls.size(), 1u) << "the owner answered false: no descent";
    EXPECT_EQ(probeOwner->calls[0].other, compound);

    // A true answer from the owner makes the step go on to the children after the compound's own
    // contact.
    compoundOwner->answer = true;
    probeOwner->calls.clear();
    CollisionSystem::Step(nullptr);
    ASSERT_EQ(probeOwner->calls.size(), 2u);
    EXPECT_EQ(probeOwner->calls[0].other, compound);
    EXPECT_EQ(probeOwner->calls[1].other, nearChild);

    CollisionInfo info;
    probeOwner->calls.clear();
    EXPECT_TRUE(CollisionSystem::Collide(compound, probe, info, 0));
    EXPECT_EQ(probeOwner->calls.size(), 1u) << "depth 0 notifies but never descends";

    // Queries report the compound's own contact, then its children's, and no one is told.
    probeOwner->calls.clear();
    std::vector<ColliderContact> contacts = CollisionSystem::Query(probe, -1);
    ASSERT_EQ(contacts.size(), 3u);
    EXPECT_EQ(contacts[0].b, compound);
    EXPECT_EQ(contacts[1].b, nearChild);
    // The probe is registered, so a query over the lists finds it against itself as well.
    EXPECT_EQ(contacts[2].b, probe) << "a registered collider meets itself";
    EXPECT_TRUE(probeOwner->calls.empty());

    CollisionSystem::QueryAndNotify(probe, 0);
    const size_t selfCalls = std::count_if(probeOwner->calls.begin(), probeOwner->calls.end(),
                                           [probe](const TestObject::Call& c) { return c.other == probe; });
    // Both sides of the self contact are the probe, so its owner hears it twice.
    EXPECT_EQ(selfCalls, 2u) << "the collider hears of itself twice";
}

TEST_F(CollisionSystemTest, ACallbackMayRegisterAndDestroyCollidersDuringTheStep)
{
    TestObject* a = Object(XMFLOAT3(0.0f, 0.0f, 0.0f));
    SphereCollider* first = a->Add<SphereCollider>(0.5f, true);
    first->strategy = CR_None;
    TestObject* b = Object(XMFLOAT3(0.8f, 0.0f, 0.0f));
    SphereCollider* second = b->Add<SphereCollider>(0.5f, true);
    second->strategy = CR_None;
    // Spheres at 0, 0.8 and 1.6 with radius 0.5: the first two overlap, the last two overlap, and
    // the first and third are apart.
    TestObject* c = Object(XMFLOAT3(1.6f, 0.0f, 0.0f));
    SphereCollider* third = c->Add<SphereCollider>(0.5f, true);
    third->strategy = CR_None;
    CollisionSystem::MergePending();

    // When the first pair is handled, the third collider is destroyed and a new one registered.
    struct Reaction : Component<GameObject>
    {
        Reaction(ComponentOwner<GameObject>* owner, TestObject* victim, ICollideable* victimCollider,
                 TestObject* spawnOwner)
            : Component<GameObject>(owner), victim(victim), victimCollider(victimCollider), spawnOwner(spawnOwner)
        {
        }
        bool OnCollision(ICollideable*, ICollideable*, const CollisionInfo&) override
        {
            if (victimCollider)
            {
                victim->RemoveComponent(victimCollider);
                // Cleared so that the destruction and the spawn happen only on the first
                // notification.
                victimCollider = nullptr;
                spawnOwner->Add<SphereCollider>(0.5f, true);
            }
            return false;
        }
        TestObject* victim;
        ICollideable* victimCollider;
        TestObject* spawnOwner;
    };
    // The spawned sphere at 0.4 would overlap both remaining spheres, yet it stays pending, so
    // this step finds no pair with it.
    TestObject* spawner = Object(XMFLOAT3(0.4f, 0.0f, 0.0f));
    a->Add<Reaction>(c, third, spawner);

    CollisionSystem::Step(nullptr);
    EXPECT_EQ(a->calls.size(), 1u);
    // The second and third pair was found before the third was destroyed, but it is skipped
    // instead of being told.
    EXPECT_EQ(b->calls.size(), 1u) << "the pair with the destroyed collider is skipped";
    EXPECT_TRUE(c->calls.empty());
    EXPECT_EQ(CollisionSystem::GetActiveColliders().size(), 2u);
    EXPECT_EQ(CollisionSystem::GetPendingColliders().size(), 1u) << "registered during the step: next frame";
    CollisionSystem::MergePending();
    EXPECT_EQ(CollisionSystem::GetActiveColliders().size(), 3u);
}
