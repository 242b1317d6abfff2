// The collision step as the game runs it (pairs from the banded search, the floor skipped for
// colliders well above it, pairs rejected from shapes measured once per step) against the plain
// step (every collider asked against the floor, the plain sweep, every pair handed to Collide): the
// same notifications in the same order with the same records, and the same positions afterwards.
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
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace DirectX;

namespace
{
const char* kStepStream = "StepScene";
const XMFLOAT4 kStepIdentity(0.0f, 0.0f, 0.0f, 1.0f);

struct Notification
{
    size_t owner;
    ICollideable* own;
    ICollideable* other;
    CollisionInfo info;
    XMFLOAT3 ownerPosition;
};

// An owner that writes every notification it hears into the scene's shared log, so that the order
// across owners is kept.
class LoggingObject : public TestObject
{
public:
    LoggingObject(const XMFLOAT3& position, const XMFLOAT4& rotation, std::vector<Notification>& log, size_t index)
        : TestObject(position, rotation), log(log), index(index)
    {
    }

    bool OnCollision(ICollideable* own, ICollideable* other, const CollisionInfo& info) override
    {
        log.push_back(Notification{index, own, other, info, GetWorldPosition()});
        return TestObject::OnCollision(own, other, info);
    }

private:
    std::vector<Notification>& log;
    size_t index;
};

XMFLOAT4 StepAxisAngle(float x, float y, float z, float angle)
{
    XMFLOAT4 q;
    XMStoreFloat4(&q, XMQuaternionRotationAxis(XMVectorSet(x, y, z, 0.0f), angle));
    return q;
}

float StepUniform(float low, float high)
{
    return low + (high - low) * Random::NextFloat(kStepStream);
}

XMFLOAT4 StepRandomRotation()
{
    XMFLOAT4 q;
    XMStoreFloat4(&q, XMQuaternionNormalize(
                          XMVectorSet(Random::NextSignedFloat(kStepStream), Random::NextSignedFloat(kStepStream),
                                      Random::NextSignedFloat(kStepStream), Random::NextSignedFloat(kStepStream))));
    return q;
}

// A crowded heap of every kind of collider over the floor: separation, static and reported-only
// colliders, rigid bodies under gravity, swept colliders, compound colliders whose owners ask for
// their children, and a second slab registered as an ordinary collider, whose bounding sphere
// reaches everything.
struct StepScene
{
    std::vector<Notification> log;
    std::vector<std::unique_ptr<LoggingObject>> owners;
    std::vector<ICollideable*> colliders;
    BinaryCollider* floor = nullptr;

    LoggingObject* Owner(const XMFLOAT3& position, const XMFLOAT4& rotation)
    {
        owners.push_back(std::make_unique<LoggingObject>(position, rotation, log, owners.size()));
        return owners.back().get();
    }

    void Build(uint32_t seed, int count)
    {
        Random::SeedWith(kStepStream, seed);
        floor = Owner(XMFLOAT3(0.0f, 0.0f, 0.0f), kStepIdentity)->Add<BinaryCollider>(XMFLOAT3(0.0f, 1.0f, 0.0f), 0.0f);
        colliders.push_back(floor);
        BinaryCollider* slab =
            Owner(XMFLOAT3(0.0f, 0.0f, 0.0f), kStepIdentity)->Add<BinaryCollider>(XMFLOAT3(0.0f, 1.0f, 0.0f), -0.3f);
        slab->MakeTopLevel();
        colliders.push_back(slab);

        for (int i = 0; i < count; ++i)
        {
            const XMFLOAT3 position(StepUniform(-5.0f, 5.0f), StepUniform(0.0f, 3.0f), StepUniform(-5.0f, 5.0f));
            LoggingObject* owner = Owner(position, StepRandomRotation());
            ICollideable* collider = nullptr;
            switch (i % 3)
            {
            case 0:
                collider = owner->Add<SphereCollider>(StepUniform(0.3f, 0.6f), true);
                break;
            case 1:
                collider = owner->Add<OBBCollider>(
                    XMFLOAT3(StepUniform(0.2f, 0.7f), StepUniform(0.2f, 0.7f), StepUniform(0.2f, 0.7f)), true);
                break;
            default:
                collider = owner->Add<CapsuleCollider>(StepUniform(0.3f, 1.0f), StepUniform(0.3f, 0.5f));
                break;
            }
            colliders.push_back(collider);
            collider->strategy = CR_Separation;
            if (i % 7 == 0)
                collider->strategy = CR_Static;
            if (i % 11 == 0)
                collider->strategy = CR_None;
            if (i % 13 == 0)
            {
                RigidBody* body = owner->Add<RigidBody>(collider, 1.0f);
                body->gravity = true;
                collider->SetCollisionResolvingStrategy();
            }
            if (i % 9 == 0)
                collider->ToggleSweep();
            if (i % 17 == 0)
            {
                SphereCollider* child = owner->Add<SphereCollider>(collider, 0.25f);
                child->SetPosition(0.3f, 0.2f, 0.0f);
                colliders.push_back(child);
                owner->answer = true;
            }
        }
        CollisionSystem::MergePending();
    }

    // What the main loop does per fixed step: every object's fixed update, then the collision step.
    // Returns every owner's world position and rotation after each step.
    std::vector<XMFLOAT4> Run(int steps)
    {
        std::vector<XMFLOAT4> placements;
        for (int step = 0; step < steps; ++step)
        {
            for (auto& owner : owners)
                owner->FixedUpdate();
            CollisionSystem::Step(floor);
            for (auto& owner : owners)
            {
                const XMFLOAT3 p = owner->GetWorldPosition();
                placements.push_back(XMFLOAT4(p.x, p.y, p.z, 0.0f));
                placements.push_back(owner->GetWorldRotation());
            }
        }
        return placements;
    }

    size_t Index(ICollideable* collider) const
    {
        return static_cast<size_t>(std::find(colliders.begin(), colliders.end(), collider) - colliders.begin());
    }
};

struct Outcome
{
    std::vector<XMFLOAT4> placements;
    // Per notification: receiving owner, own and other collider by their place in the scene.
    std::vector<size_t> who;
    std::vector<Notification> log;
};

Outcome RunScene(bool plain, uint32_t seed, int count, int steps)
{
    CollisionSystem::UsePlainStep(plain);
    Random::SeedWith("General", 2718);
    StepScene scene;
    scene.Build(seed, count);
    Outcome outcome;
    outcome.placements = scene.Run(steps);
    for (const Notification& n : scene.log)
    {
        outcome.who.push_back(n.owner);
        outcome.who.push_back(scene.Index(n.own));
        outcome.who.push_back(scene.Index(n.other));
    }
    outcome.log = scene.log;
    CollisionSystem::UsePlainStep(false);
    return outcome;
}

class CollisionStepTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        CollisionSystem::UsePlainStep(false);
        EXPECT_TRUE(CollisionSystem::GetActiveColliders().empty());
        EXPECT_TRUE(CollisionSystem::GetPendingColliders().empty());
        EXPECT_EQ(ContactCache::GetManifoldCount(), 0u);
    }
};
}   // namespace

TEST_F(CollisionStepTest, StepsACrowdedSceneExactlyAsThePlainStep)
{
    const int steps = 25;
    for (uint32_t seed : {101u, 202u})
    {
        SCOPED_TRACE("scene " + std::to_string(seed));
        const Outcome plain = RunScene(true, seed, 150, steps);
        const Outcome fast = RunScene(false, seed, 150, steps);

        EXPECT_GT(plain.log.size(), 300u) << "the scene is crowded enough to mean something";
        ASSERT_EQ(fast.log.size(), plain.log.size());
        ASSERT_TRUE(fast.who == plain.who) << "the same colliders are told, in the same order";
        for (size_t i = 0; i < plain.log.size(); ++i)
        {
            ASSERT_EQ(std::memcmp(&fast.log[i].info, &plain.log[i].info, sizeof(CollisionInfo)), 0)
                << "notification " << i;
            ASSERT_EQ(std::memcmp(&fast.log[i].ownerPosition, &plain.log[i].ownerPosition, sizeof(XMFLOAT3)), 0)
                << "notification " << i;
        }
        ASSERT_EQ(fast.placements.size(), plain.placements.size());
        EXPECT_EQ(
            std::memcmp(fast.placements.data(), plain.placements.data(), fast.placements.size() * sizeof(XMFLOAT4)), 0)
            << "every owner ends every step where the plain step leaves it";
    }
}

TEST_F(CollisionStepTest, AColliderMovedByACallbackIsMeasuredAgainForItsLaterPairs)
{
    for (bool plain : {true, false})
    {
        SCOPED_TRACE(plain ? "plain step" : "step");
        CollisionSystem::UsePlainStep(plain);
        // An upright capsule and one lying along x beside its top: their spheres and world boxes
        // overlap, the capsules themselves are 0.27 apart.
        TestObject upright(XMFLOAT3(0.0f, 0.0f, 0.0f));
        CapsuleCollider* a = upright.Add<CapsuleCollider>(0.7f, 0.5f);
        a->strategy = CR_None;
        TestObject lying(XMFLOAT3(1.6f, 1.6f, 0.0f), StepAxisAngle(0.0f, 0.0f, 1.0f, XM_PIDIV2));
        CapsuleCollider* b = lying.Add<CapsuleCollider>(0.7f, 0.5f);
        b->strategy = CR_None;
        // Two touching spheres far to the left: their pair comes first, and their contact moves the
        // lying capsule onto the upright one once the reaction is armed.
        TestObject trigger(XMFLOAT3(-5.0f, 0.0f, 0.0f));
        trigger.Add<SphereCollider>(0.5f, true)->strategy = CR_None;
        TestObject other(XMFLOAT3(-4.6f, 0.0f, 0.0f));
        other.Add<SphereCollider>(0.5f, true)->strategy = CR_None;
        struct Reaction : Component<GameObject>
        {
            Reaction(ComponentOwner<GameObject>* owner, Transformation* target) : Component(owner), target(target) {}
            bool OnCollision(ICollideable*, ICollideable*, const CollisionInfo&) override
            {
                if (armed)
                    target->Translate(XMFLOAT3(-0.3f, -0.3f, 0.0f));
                armed = false;
                return false;
            }
            Transformation* target;
            bool armed = false;
        };
        Reaction* reaction = trigger.Add<Reaction>(&lying);
        CollisionSystem::MergePending();

        CollisionSystem::Step(nullptr);
        EXPECT_TRUE(upright.calls.empty()) << "apart as placed";
        ASSERT_EQ(trigger.calls.size(), 1u);

        reaction->armed = true;
        CollisionSystem::Step(nullptr);
        ASSERT_EQ(upright.calls.size(), 1u) << "moved onto it within the step";
        EXPECT_EQ(upright.calls[0].other, b);
        ASSERT_EQ(lying.calls.size(), 1u);
        EXPECT_EQ(lying.calls[0].other, a);
        EXPECT_GT(upright.calls[0].info.depth, 0.0f);
    }
    CollisionSystem::UsePlainStep(false);
}

TEST_F(CollisionStepTest, TheBroadPhaseHandsOverThePlainSweepsPairs)
{
    // The crowded scene with its registered slab, whose sphere of radius 3.4e37 overlaps every
    // other; some colliders share their left end exactly.
    StepScene scene;
    scene.Build(303u, 200);
    for (int i = 0; i < 12; ++i)
    {
        LoggingObject* owner =
            scene.Owner(XMFLOAT3(2.0f, 0.5f * static_cast<float>(i), -1.0f + 0.3f * i), kStepIdentity);
        owner->Add<SphereCollider>(0.5f, true);
    }
    CollisionSystem::MergePending();

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round == 0 ? "as built" : "after a step");
        CollisionSystem::UsePlainStep(true);
        const std::vector<ColliderPair> swept = CollisionSystem::BroadPhase();
        const std::vector<ICollideable*> sweptOrder = CollisionSystem::GetActiveColliders();
        CollisionSystem::UsePlainStep(false);
        const std::vector<ColliderPair>& banded = CollisionSystem::BroadPhase();
        EXPECT_TRUE(CollisionSystem::GetActiveColliders() == sweptOrder) << "one stable order";
        ASSERT_EQ(banded.size(), swept.size());
        EXPECT_TRUE(banded == swept);
        const size_t slabPairs = std::count_if(
            banded.begin(), banded.end(),
            [&](const ColliderPair& p) { return p.first == scene.colliders[1] || p.second == scene.colliders[1]; });
        EXPECT_EQ(slabPairs, CollisionSystem::GetActiveColliders().size() - 1) << "the slab meets everyone";
        scene.Run(1);
    }
}

TEST_F(CollisionStepTest, AColliderMovedInAnyWayByAnEarlierContactIsMeasuredAgain)
{
    // Capsules of height 0.7 and radius 0.5 have cores 1.4 long. An upright one at (0, 5, 0) and one
    // lying along x with its centre at (1.6, 6.6, 0): core ends (0, 5.7) and (0.9, 6.6) are
    // 0.9 sqrt 2 apart, 0.27 more than the radii. Moved by (-0.3, -0.3, 0) they overlap by
    // 1 - 0.6 sqrt 2; with the lying capsule's radius grown to 0.8, by 1.3 - 0.9 sqrt 2.
    const float sqrt2 = std::sqrt(2.0f);
    enum class How
    {
        MoveParent,
        WriteWorld,
        Grow,
    };
    struct Move
    {
        const char* name;
        How how;
        // An earlier contact of the floor pass rather than of an earlier pair.
        bool fromFloor;
        float depth;
    };
    const Move moves[] = {
        {"the owner's parent moved", How::MoveParent, false, 1.0f - 0.6f * sqrt2},
        {"the owner placed by a direct world write", How::WriteWorld, false, 1.0f - 0.6f * sqrt2},
        {"the collider's radius grown", How::Grow, false, 1.3f - 0.9f * sqrt2},
        {"the owner's parent moved by a floor contact", How::MoveParent, true, 1.0f - 0.6f * sqrt2},
    };
    for (const Move& move : moves)
    {
        for (bool plain : {true, false})
        {
            SCOPED_TRACE(std::string(move.name) + (plain ? ", plain step" : ", step"));
            CollisionSystem::UsePlainStep(plain);
            TestObject floorOwner(XMFLOAT3(0.0f, 0.0f, 0.0f));
            BinaryCollider* floor = floorOwner.Add<BinaryCollider>(XMFLOAT3(0.0f, 1.0f, 0.0f), 0.0f);
            TestObject upright(XMFLOAT3(0.0f, 5.0f, 0.0f));
            CapsuleCollider* a = upright.Add<CapsuleCollider>(0.7f, 0.5f);
            a->strategy = CR_None;
            Transformation carrier(XMFLOAT3(1.6f, 6.6f, 0.0f));
            TestObject lying(XMFLOAT3(0.0f, 0.0f, 0.0f), StepAxisAngle(0.0f, 0.0f, 1.0f, XM_PIDIV2));
            carrier.AddChild(&lying);
            CapsuleCollider* b = lying.Add<CapsuleCollider>(0.7f, 0.5f);
            b->strategy = CR_None;
            // The trigger: a sphere 0.1 deep in the floor, or two touching spheres whose pair comes
            // first along x.
            TestObject trigger(XMFLOAT3(-5.0f, move.fromFloor ? 0.4f : 3.0f, 0.0f));
            trigger.Add<SphereCollider>(0.5f, true)->strategy = CR_None;
            TestObject other(XMFLOAT3(-4.6f, 3.0f, 0.0f));
            if (!move.fromFloor)
                other.Add<SphereCollider>(0.5f, true)->strategy = CR_None;
            struct Reaction : Component<GameObject>
            {
                Reaction(ComponentOwner<GameObject>* owner, std::function<void()> act)
                    : Component(owner), act(std::move(act))
                {
                }
                bool OnCollision(ICollideable*, ICollideable*, const CollisionInfo&) override
                {
                    if (armed)
                        act();
                    armed = false;
                    return false;
                }
                std::function<void()> act;
                bool armed = false;
            };
            std::function<void()> act;
            if (move.how == How::WriteWorld)
                act = [&lying]
                {
                    lying.SetPlacement(XMFLOAT3(1.3f, 6.3f, 0.0f), StepAxisAngle(0.0f, 0.0f, 1.0f, XM_PIDIV2),
                                       XMFLOAT3(1.0f, 1.0f, 1.0f));
                };
            else if (move.how == How::Grow)
                act = [b] { b->SetSize(0.7f, 0.8f); };
            else
                act = [&carrier] { carrier.Translate(XMFLOAT3(-0.3f, -0.3f, 0.0f)); };
            Reaction* reaction = trigger.Add<Reaction>(std::move(act));
            CollisionSystem::MergePending();

            CollisionSystem::Step(floor);
            EXPECT_TRUE(upright.calls.empty()) << "apart as placed";
            ASSERT_EQ(trigger.calls.size(), 1u);

            reaction->armed = true;
            CollisionSystem::Step(floor);
            ASSERT_EQ(upright.calls.size(), 1u) << "moved onto it within the step";
            EXPECT_EQ(upright.calls[0].other, b);
            EXPECT_NEAR(upright.calls[0].info.depth, move.depth, 1e-4f);
            ASSERT_EQ(lying.calls.size(), 1u);
            EXPECT_EQ(lying.calls[0].other, a);
            EXPECT_NEAR(lying.calls[0].info.depth, move.depth, 1e-4f);
        }
    }
    CollisionSystem::UsePlainStep(false);
}

TEST_F(CollisionStepTest, WhatChangedBetweenStepsIsFoundByTheNextStep)
{
    // Reported-only spheres of radius 0.5 in a row along x: A at 0 and B at 0.9 overlap by 0.1, C at
    // 3 is apart. Between two steps one change is made; the second step tells what it brings, and a
    // step after nothing changed tells the first step's contact again.
    enum class Change
    {
        Nothing,
        MoveC,
        GrowC,
        AddD,
        RemoveB,
    };
    struct Case
    {
        const char* name;
        Change change;
        // Contacts of the second step, each once, as pairs of names.
        std::vector<std::string> contacts;
    };
    const Case cases[] = {
        {"nothing changed", Change::Nothing, {"AB"}},
        {"C moved to 1.8", Change::MoveC, {"AB", "BC"}},
        {"C grown to radius 1.7", Change::GrowC, {"AB", "BC"}},
        {"D registered at -0.9", Change::AddD, {"AB", "AD"}},
        {"B unregistered", Change::RemoveB, {}},
    };
    for (const Case& c : cases)
    {
        for (bool plain : {true, false})
        {
            SCOPED_TRACE(std::string(c.name) + (plain ? ", plain step" : ", step"));
            CollisionSystem::UsePlainStep(plain);
            TestObject floorOwner(XMFLOAT3(0.0f, 0.0f, 0.0f));
            BinaryCollider* floor = floorOwner.Add<BinaryCollider>(XMFLOAT3(0.0f, 1.0f, 0.0f), 0.0f);
            std::vector<std::unique_ptr<TestObject>> owners;
            std::vector<SphereCollider*> spheres;
            auto add = [&](float x)
            {
                owners.push_back(std::make_unique<TestObject>(XMFLOAT3(x, 2.0f, 0.0f)));
                spheres.push_back(owners.back()->Add<SphereCollider>(0.5f, true));
                spheres.back()->strategy = CR_None;
            };
            add(0.0f);
            add(0.9f);
            add(3.0f);
            CollisionSystem::MergePending();
            const auto name = [&](ICollideable* collider)
            {
                const auto place = std::find(spheres.begin(), spheres.end(), collider) - spheres.begin();
                return std::string(1, static_cast<char>('A' + place));
            };

            CollisionSystem::Step(floor);
            ASSERT_EQ(owners[0]->calls.size(), 1u);
            EXPECT_EQ(owners[0]->calls[0].other, spheres[1]);
            EXPECT_TRUE(owners[2]->calls.empty());
            for (auto& owner : owners)
                owner->calls.clear();

            switch (c.change)
            {
            case Change::Nothing:
                break;
            case Change::MoveC:
                owners[2]->SetPosition(1.8f, 2.0f, 0.0f);
                break;
            case Change::GrowC:
                spheres[2]->SetRadius(1.7f);
                break;
            case Change::AddD:
                add(-0.9f);
                CollisionSystem::MergePending();
                break;
            case Change::RemoveB:
                CollisionSystem::Unregister(spheres[1]);
                break;
            }
            CollisionSystem::Step(floor);

            // Each contact is told to both sides, from the first side's view with depth 0.1.
            std::vector<std::string> told;
            for (auto& owner : owners)
            {
                for (const TestObject::Call& call : owner->calls)
                {
                    EXPECT_NEAR(call.info.depth, 0.1f, 1e-5f);
                    const std::string own = name(call.own), other = name(call.other);
                    if (own < other)
                        told.push_back(own + other);
                }
            }
            std::sort(told.begin(), told.end());
            EXPECT_EQ(told, c.contacts);
            size_t calls = 0;
            for (auto& owner : owners)
                calls += owner->calls.size();
            EXPECT_EQ(calls, 2 * c.contacts.size()) << "both sides of each contact, once";
        }
    }
    CollisionSystem::UsePlainStep(false);
}
