#include "core/MyTime.h"
#include "core/Random.h"
#include "physics/BinaryCollider.h"
#include "physics/CollisionSystem.h"
#include "physics/ContactCache.h"
#include "physics/RigidBody.h"
#include "physics/SphereCollider.h"
#include "tests/physics/PhysicsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using namespace DirectX;

namespace
{
const char* kStrategyNames[] = {"None", "Static", "Separation", "Rigidbody"};

struct Ball
{
    std::unique_ptr<TestObject> owner;
    SphereCollider* collider = nullptr;
    RigidBody* body = nullptr;
};

Ball MakeBall(const XMFLOAT3& position, int strategy)
{
    Ball ball;
    ball.owner = std::make_unique<TestObject>(position);
    ball.collider = ball.owner->Add<SphereCollider>(1.0f, true);
    if (strategy == CR_Rigidbody)
    {
        ball.body = ball.owner->Add<RigidBody>(ball.collider, 1.0f);
        ball.collider->SetCollisionResolvingStrategy();
    }
    else
    {
        ball.collider->strategy = strategy;
    }
    return ball;
}

// How far a ball was pushed along x, or how fast a rigid ball now moves along x.
float Motion(const Ball& ball, float startX)
{
    if (ball.body)
        return ball.body->GetVelocity().x;
    return ball.owner->GetWorldPosition().x - startX;
}

class Response : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Random::SeedWith("General", 31337);
        MyTime::Instance()->fixedDeltaTime = MyTime::Instance()->configuredFixedDeltaTime = 0.01f;
    }
    void TearDown() override
    {
        EXPECT_TRUE(CollisionSystem::GetActiveColliders().empty());
        EXPECT_EQ(ContactCache::GetManifoldCount(), 0u);
    }
};
}   // namespace

TEST_F(Response, TheStrategyMatrixMovesExactlyTheBodiesItShould)
{
    // Spheres of radius 1 at x = 0 (A) and x = 1.5 (B): depth 0.5, normal from B towards A is -x.
    // Pushes: 1.1 * depth for one side, 0.55 * depth each for two. Rigid bodies at rest get the
    // position correction 0.1 * (depth - 0.01) / dt / k as velocity, k = 1 for one body, 2 for two.
    const float push = 1.1f * 0.5f;
    const float share = 0.55f * 0.5f;
    const float kick = 0.1f * (0.5f - 0.01f) / 0.01f;
    // expected[a][b] = {motion of A, motion of B}
    const float expected[4][4][2] = {
        {{0, 0}, {0, 0}, {0, 0}, {0, 0}},
        {{0, 0}, {0, 0}, {0, push}, {0, kick}},
        {{0, 0}, {-push, 0}, {-share, share}, {0, kick}},
        {{0, 0}, {-kick, 0}, {-kick, 0}, {-kick / 2.0f, kick / 2.0f}},
    };
    for (int sa = CR_None; sa <= CR_Rigidbody; ++sa)
    {
        for (int sb = CR_None; sb <= CR_Rigidbody; ++sb)
        {
            SCOPED_TRACE(std::string(kStrategyNames[sa]) + " against " + kStrategyNames[sb]);
            Ball a = MakeBall(XMFLOAT3(0.0f, 0.0f, 0.0f), sa);
            Ball b = MakeBall(XMFLOAT3(1.5f, 0.0f, 0.0f), sb);
            CollisionSystem::MergePending();
            CollisionSystem::Step(nullptr);
            ASSERT_EQ(a.owner->calls.size(), 1u) << "every strategy is told of the contact";
            EXPECT_NEAR(Motion(a, 0.0f), expected[sa][sb][0], 0.03f);
            EXPECT_NEAR(Motion(b, 1.5f), expected[sa][sb][1], 0.03f);
            // Pushes move along the normal only; rigid bodies stay put until integrated.
            EXPECT_NEAR(a.owner->GetWorldPosition().y, 0.0f, 0.01f);
            if (a.body)
            {
                EXPECT_EQ(a.owner->GetWorldPosition().x, 0.0f);
            }
        }
    }
}

// Two unit spheres far from the origin that overlap by a hair: 1.1 x that depth is below what a
// float position near x = 50 can resolve, yet the pushes must still part them for good.
TEST_F(Response, GrazingSeparationContactsArePartedAlthoughTheirDepthIsBelowFloatPrecision)
{
    for (int sb : {CR_Static, CR_Separation})
    {
        SCOPED_TRACE(std::string("separation against ") + kStrategyNames[sb]);
        const float startA = 50.0f;
        const float startB = std::nextafter(52.0f, 0.0f);
        Ball a = MakeBall(XMFLOAT3(startA, 0.0f, 0.0f), CR_Separation);
        Ball b = MakeBall(XMFLOAT3(startB, 0.0f, 0.0f), sb);
        CollisionSystem::MergePending();
        CollisionSystem::Step(nullptr);
        ASSERT_EQ(a.owner->calls.size(), 1u);
        const float gap = b.owner->GetWorldPosition().x - a.owner->GetWorldPosition().x - 2.0f;
        EXPECT_GT(gap, 0.0f);
        EXPECT_LT(gap, 0.001f) << "the parting move stays invisibly small";
        // Parted: the next steps find no contact.
        CollisionSystem::Step(nullptr);
        CollisionSystem::Step(nullptr);
        EXPECT_EQ(a.owner->calls.size(), 1u);
    }
}

TEST_F(Response, AgainstAFrozenBodyTheOtherOneMovesWhicheverWayTheManifoldIsStored)
{
    for (int frozenSide = 0; frozenSide < 2; ++frozenSide)
    {
        for (int storedReversed = 0; storedReversed < 2; ++storedReversed)
        {
            SCOPED_TRACE("frozen " + std::string(frozenSide == 0 ? "A" : "B") +
                         (storedReversed ? ", manifold stored as (B, A)" : ", manifold stored as (A, B)"));
            Ball a = MakeBall(XMFLOAT3(0.0f, 0.0f, 0.0f), CR_Rigidbody);
            Ball b = MakeBall(XMFLOAT3(1.5f, 0.0f, 0.0f), CR_Rigidbody);
            Ball& frozen = frozenSide == 0 ? a : b;
            Ball& moving = frozenSide == 0 ? b : a;
            frozen.body->SetFrozen(true);

            CollisionInfo info;
            ASSERT_TRUE(CollisionSystem::Intersect(a.collider, b.collider, info));
            if (storedReversed)
            {
                CollisionInfo mirrored = info;
                mirrored.Mirror();
                ContactCache::AddContact(b.collider, a.collider, mirrored);
                EXPECT_EQ(ContactCache::Find(a.collider, b.collider)->firstCollider, b.collider);
            }
            CollisionSystem::Resolve(a.collider, b.collider, info);

            EXPECT_EQ(frozen.body->GetVelocity().x, 0.0f);
            const float away = frozenSide == 0 ? 1.0f : -1.0f;
            EXPECT_GT(moving.body->GetVelocity().x * away, 4.0f) << "the body that can move is pushed away";
        }
    }
}

TEST_F(Response, ARestingBodyStopsSlowSlidingAndSlowsFastSliding)
{
    TestObject floorOwner;
    BinaryCollider* floor = floorOwner.Add<BinaryCollider>(XMFLOAT3(0.0f, 1.0f, 0.0f), 0.0f);
    // Just touching (below the slop): no position correction, no normal velocity.
    Ball ball = MakeBall(XMFLOAT3(0.0f, 0.995f, 0.0f), CR_Rigidbody);
    CollisionSystem::MergePending();

    struct Slide
    {
        float speed;
        float expected;
    };
    // Tangential momentum 0.05 is below 0.1 * 0.7: it stops. At 2 it loses 1 * 0.01 * 0.7 of itself.
    const Slide slides[] = {{0.05f, 0.0f}, {2.0f, 2.0f * (1.0f - 0.007f)}, {-3.0f, -3.0f * (1.0f - 0.007f)}};
    for (const Slide& slide : slides)
    {
        ball.body->SetVelocity(XMFLOAT3(slide.speed, 0.0f, 0.0f));
        CollisionSystem::Step(floor);
        EXPECT_NEAR(ball.body->GetVelocity().x, slide.expected, 5e-3f) << "speed " << slide.speed;
        EXPECT_NEAR(ball.body->GetVelocity().y, 0.0f, 5e-3f);
    }

    // Falling at 2 per second it bounces back with the restitution 0.3.
    ball.body->SetVelocity(XMFLOAT3(0.0f, -2.0f, 0.0f));
    CollisionSystem::Step(floor);
    EXPECT_NEAR(ball.body->GetVelocity().y, 0.6f, 0.01f);
}

TEST_F(Response, TwoBodiesMeetingHeadOnExchangeMomentum)
{
    Ball a = MakeBall(XMFLOAT3(0.0f, 0.0f, 0.0f), CR_Rigidbody);
    Ball b = MakeBall(XMFLOAT3(1.995f, 0.0f, 0.0f), CR_Rigidbody);
    a.body->SetVelocity(XMFLOAT3(1.0f, 0.0f, 0.0f));
    b.body->SetVelocity(XMFLOAT3(-1.0f, 0.0f, 0.0f));
    CollisionSystem::MergePending();
    CollisionSystem::Step(nullptr);
    // Equal masses, restitution 0.3 on both: the closing speed 2 turns into 0.6 apart; momentum is kept.
    EXPECT_NEAR(a.body->GetVelocity().x, -0.3f, 0.01f);
    EXPECT_NEAR(b.body->GetVelocity().x, 0.3f, 0.01f);
    EXPECT_NEAR(a.body->GetVelocity().x + b.body->GetVelocity().x, 0.0f, 1e-4f);
}
