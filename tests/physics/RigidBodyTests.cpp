/*
 * Checks the rigid body one fixed step at a time. The fixture puts a radius-1 sphere collider and
 * a body of mass 2 on a TestObject at (1, 2, 3). Most tests change the body's velocity, forces,
 * damping or frozen state, then call the owner's FixedUpdate, which steps its components by
 * MyTime's fixed delta. Expected values are products of kStep and the fixture's numbers, compared
 * with the Near helpers, or exactly where the body must compute the same float expression. Two
 * tests build their own objects: a turned box for the world inertia, and a second body for the
 * unlinking.
 */
#include "core/Debug.h"
#include "core/MyTime.h"
#include "physics/OBBCollider.h"
#include "physics/RigidBody.h"
#include "physics/SphereCollider.h"
#include "tests/physics/PhysicsTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>

using namespace DirectX;

namespace
{
// The step that every expectation below is written in; SetUp makes MyTime use it.
constexpr float kStep = 0.01f;

class RigidBodyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both the current and the configured step are set; the damping test later changes only
        // fixedDeltaTime.
        MyTime::Instance()->fixedDeltaTime = MyTime::Instance()->configuredFixedDeltaTime = kStep;
        ball = owner.Add<SphereCollider>(1.0f, false);
        // The collider comes first because the body is built from it; building the body also links
        // the two, as the unlinking test checks.
        body = owner.Add<RigidBody>(ball, 2.0f);
    }

    // A member, so each test gets a fresh owner at (1, 2, 3), built before SetUp runs.
    TestObject owner{XMFLOAT3(1.0f, 2.0f, 3.0f)};
    SphereCollider* ball = nullptr;
    RigidBody* body = nullptr;
};

// Catches a NaN or an infinity in the rotation after degenerate torques.
bool IsFinite(const XMFLOAT4& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
}   // namespace

TEST_F(RigidBodyTest, GravityAcceleratesABodyAtRestAfterDamping)
{
    body->gravity = true;
    owner.FixedUpdate();
    // After one step the body falls at 3.266 * 0.01 = 0.03266 per second. It has dropped by half
    // of that times the step, 0.0001633, so y is 1.9998367.
    EXPECT_TRUE(Near3(body->GetVelocity(), XMFLOAT3(0.0f, -3.266f * kStep, 0.0f), 1e-7f));
    EXPECT_TRUE(Near3(owner.GetWorldPosition(), XMFLOAT3(1.0f, 2.0f - 0.5f * 3.266f * kStep * kStep, 3.0f), 1e-6f));
}

TEST_F(RigidBodyTest, DampingTakesItsShareOfTheSpeedPerSecond)
{
    struct Case
    {
        float damping;
        float remaining;
    };
    // Each case starts again at speed 4. Damping 1 stops the body, 0 keeps all its speed, and 0.2
    // keeps 0.8^0.01 ≈ 0.99777 of it. The values 1.5 and -1 are clamped to 1 and 0.
    const Case cases[] = {{1.0f, 0.0f}, {0.0f, 1.0f}, {0.2f, std::pow(0.8f, kStep)}, {1.5f, 0.0f}, {-1.0f, 1.0f}};
    for (const Case& c : cases)
    {
        body->SetLinearDamping(c.damping);
        body->SetAngularDamping(c.damping);
        body->SetVelocity(XMFLOAT3(4.0f, 0.0f, 0.0f));
        owner.FixedUpdate();
        EXPECT_NEAR(body->GetVelocity().x, 4.0f * c.remaining, 1e-6f) << "damping " << c.damping;
    }
    // The last case set -1, which is stored as 0.
    EXPECT_EQ(body->GetLinearDamping(), 0.0f) << "clamped to [0, 1]";
    body->SetLinearDamping(1.5f);
    EXPECT_EQ(body->GetLinearDamping(), 1.0f);
}

TEST_F(RigidBodyTest, DampingFollowsEveryChangeOfTheStepAndTheDamping)
{
    // Alternating steps and dampings: each step keeps (1 - damping)^step of the speed it starts with.
    struct Case
    {
        float step;
        float damping;
    };
    const Case cases[] = {{0.01f, 0.2f}, {0.01f, 0.2f}, {0.005f, 0.2f}, {0.005f, 0.5f},
                          {0.01f, 0.5f}, {0.01f, 0.2f}, {0.02f, 0.3f}, {0.02f, 0.3f}};
    // A push of (0, 2, 0) at (1, 0, 0) gives the angular momentum (0, 0, 2).
    body->ApplyImpulseAtPoint(XMFLOAT3(0.0f, 2.0f, 0.0f), XMFLOAT3(1.0f, 0.0f, 0.0f));
    // Setting the velocity here drops the impulse's linear part, (0, 1, 0) for mass 2, while its
    // angular momentum stays.
    body->SetVelocity(XMFLOAT3(4.0f, 0.0f, 0.0f));
    float speed = 4.0f;
    float spin = 2.0f;
    for (const Case& c : cases)
    {
        // Only the current step changes, and each case's expected factor uses that step.
        MyTime::Instance()->fixedDeltaTime = c.step;
        body->SetLinearDamping(c.damping);
        body->SetAngularDamping(c.damping);
        owner.FixedUpdate();
        speed *= std::pow(1.0f - c.damping, c.step);
        spin *= std::pow(1.0f - c.damping, c.step);
        // Exact equality: the body must produce the same float as applying (1 - damping)^step
        // here, one step at a time.
        EXPECT_EQ(body->GetVelocity().x, speed) << "step " << c.step << ", damping " << c.damping;
        EXPECT_EQ(body->GetAngularMomentum().z, spin) << "step " << c.step << ", damping " << c.damping;
    }
}

TEST_F(RigidBodyTest, APseudoVelocityMovesTheBodyForOneStepOnly)
{
    body->SetLinearDamping(0.0f);
    // A pseudo impulse of 2 on mass 2 gives a pseudo velocity of 1. It moves the body 0.01 in the
    // step and leaves the real velocity at zero.
    body->ApplyPseudoImpulse(XMFLOAT3(2.0f, 0.0f, 0.0f));
    owner.FixedUpdate();
    EXPECT_NEAR(owner.GetWorldPosition().x, 1.0f + 1.0f * kStep, 1e-6f);
    EXPECT_TRUE(Near3(body->GetVelocity(), XMFLOAT3(0.0f, 0.0f, 0.0f), 0.0f));
    owner.FixedUpdate();
    // The second step finds no pseudo velocity left, so x stays at 1.01.
    EXPECT_NEAR(owner.GetWorldPosition().x, 1.0f + 1.0f * kStep, 1e-6f);
}

TEST_F(RigidBodyTest, ForcesAccumulateForOneStep)
{
    body->SetLinearDamping(0.0f);
    body->AddForce(XMFLOAT3(1.0f, 0.0f, 0.0f), XMFLOAT3(0.0f, 0.0f, 0.0f));
    body->AddForce(XMFLOAT3(3.0f, 0.0f, 0.0f), XMFLOAT3(0.0f, 0.0f, 0.0f));
    body->AddForceAtPoint(XMFLOAT3(0.0f, 2.0f, 0.0f), XMFLOAT3(0.0f, 0.0f, 0.0f));
    owner.FixedUpdate();
    // (4, 2, 0) on a mass of 2 for one step.
    EXPECT_TRUE(Near3(body->GetVelocity(), XMFLOAT3(2.0f * kStep, 1.0f * kStep, 0.0f), 1e-7f));
    // No force acts in this step and there is no damping, so the velocity is unchanged.
    owner.FixedUpdate();
    EXPECT_TRUE(Near3(body->GetVelocity(), XMFLOAT3(2.0f * kStep, 1.0f * kStep, 0.0f), 1e-7f))
        << "cleared after the step";

    // A force of (0, 0, 2) on mass 2 adds 0.01 to z per step, so two steps give 0.02.
    body->SetConstantForce(XMFLOAT3(0.0f, 0.0f, 2.0f));
    owner.FixedUpdate();
    owner.FixedUpdate();
    EXPECT_NEAR(body->GetVelocity().z, 2.0f * kStep, 1e-7f) << "a constant force stays";
    // Clearing removes the constant force as well: the next step adds nothing.
    body->ClearForces();
    owner.FixedUpdate();
    EXPECT_NEAR(body->GetVelocity().z, 2.0f * kStep, 1e-7f);
}

TEST_F(RigidBodyTest, AFrozenBodyDriftsButTakesNoForceOrImpulse)
{
    body->SetLinearDamping(0.0f);
    body->SetVelocity(XMFLOAT3(1.0f, 0.0f, 0.0f));
    // The body is frozen before gravity, the forces and the impulses are applied. None of them may
    // change the velocity, while its existing speed of 1 still carries it.
    body->SetFrozen(true);
    body->gravity = true;
    body->AddForce(XMFLOAT3(0.0f, 100.0f, 0.0f), XMFLOAT3(0.0f, 0.0f, 0.0f));
    body->AddForceAtPoint(XMFLOAT3(0.0f, 100.0f, 0.0f), XMFLOAT3(1.0f, 0.0f, 0.0f));
    body->ApplyImpulse(XMFLOAT3(0.0f, 5.0f, 0.0f));
    body->ApplyImpulseAtPoint(XMFLOAT3(0.0f, 5.0f, 0.0f), XMFLOAT3(1.0f, 0.0f, 0.0f));
    body->ApplyPseudoImpulse(XMFLOAT3(0.0f, 5.0f, 0.0f));
    owner.FixedUpdate();
    EXPECT_TRUE(Near3(body->GetVelocity(), XMFLOAT3(1.0f, 0.0f, 0.0f), 0.0f));
    // One step at speed 1 moves x from 1 to 1.01.
    EXPECT_TRUE(Near3(owner.GetWorldPosition(), XMFLOAT3(1.0f + kStep, 2.0f, 3.0f), 1e-6f));
    EXPECT_TRUE(Near4(owner.GetWorldRotation(), XMFLOAT4(0.0f, 0.0f, 0.0f, 1.0f), 0.0f));

    // A frozen body reports FLT_MAX for its mass and inertia, and zero for their inverses.
    EXPECT_EQ(body->GetMass(), FLT_MAX);
    EXPECT_EQ(body->GetInverseMass(), 0.0f);
    EXPECT_TRUE(Near3(body->GetInertia(), XMFLOAT3(FLT_MAX, FLT_MAX, FLT_MAX), 0.0f));
    EXPECT_TRUE(Near3(body->GetInverseInertia(), XMFLOAT3(0.0f, 0.0f, 0.0f), 0.0f));
    EXPECT_TRUE(
        NearMatrix(body->GetInverseWorldInertia(), XMMatrixSet(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), 0.0f));

    body->SetFrozen(false);
    // Unfreezing restores the fixture's mass of 2.
    EXPECT_EQ(body->GetMass(), 2.0f);
    EXPECT_EQ(body->GetInverseMass(), 0.5f);
}

TEST_F(RigidBodyTest, AnAngularImpulseTurnsTheOwner)
{
    // Without angular damping, the spin stays constant over the 50 steps below.
    body->SetAngularDamping(0.0f);
    // Sphere of radius 1 and mass 2: inertia 0.8. J = (0, 0, 0.8) at r = (1, 0, 0): L = (0, -0.8, 0).
    EXPECT_TRUE(Near3(body->GetInertia(), XMFLOAT3(0.8f, 0.8f, 0.8f), 1e-6f));
    body->ApplyImpulseAtPoint(XMFLOAT3(0.0f, 0.0f, 0.8f), XMFLOAT3(1.0f, 0.0f, 0.0f));
    // The impulse's linear part: 0.8 / 2 along z.
    EXPECT_TRUE(Near3(body->GetVelocity(), XMFLOAT3(0.0f, 0.0f, 0.4f), 1e-7f));
    body->SetVelocity(XMFLOAT3(0.0f, 0.0f, 0.0f));
    // With the linear velocity cleared, ω = L / I = -0.8 / 0.8 = -1 about y.
    EXPECT_TRUE(Near3(body->GetAngularVelocity(), XMFLOAT3(0.0f, -1.0f, 0.0f), 1e-6f));
    // 50 steps of 0.01 at 1 radian per second turn the body 0.5 radian, so the quaternion's half
    // angle is -0.25.
    for (int i = 0; i < 50; ++i)
        owner.FixedUpdate();
    // Half a radian about -y.
    EXPECT_TRUE(
        SameRotation(owner.GetWorldRotation(), XMFLOAT4(0.0f, std::sin(-0.25f), 0.0f, std::cos(-0.25f)), 1e-5f));
    EXPECT_TRUE(Near3(owner.GetWorldPosition(), XMFLOAT3(1.0f, 2.0f, 3.0f), 1e-6f)) << "no linear part";
}

TEST_F(RigidBodyTest, TheWorldInertiaTurnsWithTheBody)
{
    // A quarter turn about y, the quaternion (0, √0.5, 0, √0.5).
    TestObject turned(XMFLOAT3(0.0f, 0.0f, 0.0f), XMFLOAT4(0.0f, std::sqrt(0.5f), 0.0f, std::sqrt(0.5f)));
    OBBCollider* box = turned.Add<OBBCollider>(XMFLOAT3(1.0f, 0.5f, 0.25f), false);
    // Box inertia from half extents is m/3 (b² + c²), with m/3 = 4: 4 * (0.25 + 0.0625) = 1.25, 4
    // * (1 + 0.0625) = 4.25 and 4 * (1 + 0.25) = 5.
    RigidBody* boxBody = turned.Add<RigidBody>(box, 12.0f);
    // Half extents (1, 0.5, 0.25), mass 12: inertia (1.25, 4.25, 5) about the box's axes.
    EXPECT_TRUE(Near3(boxBody->GetInertia(), XMFLOAT3(1.25f, 4.25f, 5.0f), 1e-5f));
    // A quarter turn about y takes the box's x axis to world -z and its z axis to world +x.
    XMFLOAT3 aboutZ, aboutX;
    // World z lies along the box's x axis, so it is scaled by 1 / 1.25 = 0.8. World x lies along
    // the box's z axis, so it is scaled by 1 / 5 = 0.2.
    XMStoreFloat3(&aboutZ, boxBody->ApplyInverseWorldInertia(XMVectorSet(0.0f, 0.0f, 1.0f, 0.0f)));
    XMStoreFloat3(&aboutX, boxBody->ApplyInverseWorldInertia(XMVectorSet(1.0f, 0.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(Near3(aboutZ, XMFLOAT3(0.0f, 0.0f, 0.8f), 1e-5f));
    EXPECT_TRUE(Near3(aboutX, XMFLOAT3(0.2f, 0.0f, 0.0f), 1e-5f));
}

TEST_F(RigidBodyTest, SettersClampTheirValues)
{
    // Restitution is clamped only from below, at 0: a value of 2.5 is kept.
    body->SetRestitution(-1.0f);
    EXPECT_EQ(body->GetRestitution(), 0.0f);
    body->SetRestitution(2.5f);
    EXPECT_EQ(body->GetRestitution(), 2.5f);
    body->SetFriction(-0.5f);
    EXPECT_EQ(body->GetFriction(), 0.0f);
    // Angular damping is clamped to 1, like linear damping.
    body->SetAngularDamping(3.0f);
    EXPECT_EQ(body->GetAngularDamping(), 1.0f);
}

TEST_F(RigidBodyTest, DegenerateTorquesLeaveTheRotationIntact)
{
    // A zero offset and an offset along y are the degenerate inputs here; after a step the
    // rotation must still be the finite identity.
    body->AddPerpendicularTorque(XMFLOAT3(0.0f, 0.0f, 0.0f), 10.0f, 0.5f);
    body->AddPerpendicularTorque(XMFLOAT3(0.0f, 2.0f, 0.0f), 10.0f, 0.5f);
    owner.FixedUpdate();
    EXPECT_TRUE(IsFinite(owner.GetWorldRotation()));
    EXPECT_TRUE(Near4(owner.GetWorldRotation(), XMFLOAT4(0.0f, 0.0f, 0.0f, 1.0f), 1e-7f));

    // A spin about a horizontal offset: the torque is perpendicular to the offset.
    body->AddPerpendicularTorque(XMFLOAT3(1.0f, 0.0f, 0.0f), 2.0f, 0.0f);
    owner.FixedUpdate();
    // The resulting spin has no part along the offset's own axis, x.
    const XMFLOAT3 w = body->GetAngularVelocity();
    EXPECT_NEAR(w.x, 0.0f, 1e-6f);
    EXPECT_GT(std::fabs(w.y) + std::fabs(w.z), 0.0f);
    EXPECT_TRUE(IsFinite(owner.GetWorldRotation()));
}

TEST_F(RigidBodyTest, BodyAndColliderForgetEachOtherWhenOneGoes)
{
    // Building the body from the collider linked the two both ways.
    EXPECT_EQ(ball->GetRigidBody(), body);
    ball->SetCollisionResolvingStrategy();
    EXPECT_EQ(ball->GetStrategy(), CR_Rigidbody);
    // Removing the body clears the collider's pointer to it.
    owner.RemoveComponent(body);
    EXPECT_EQ(ball->GetRigidBody(), nullptr);
    ball->SetCollisionResolvingStrategy();
    EXPECT_EQ(ball->GetStrategy(), CR_Separation) << "without a body the collider falls back to separation";

    RigidBody* second = owner.Add<RigidBody>(ball, 1.0f);
    // Removing the collider clears the second body's pointer, and the following FixedUpdate must
    // run with the body having no collider.
    owner.RemoveComponent(ball);
    EXPECT_EQ(second->GetCollider(), nullptr);
    owner.FixedUpdate();
}

TEST_F(RigidBodyTest, TheSceneMomentumIsWatchedAndStartedAgain)
{
    // Starts a watch; calling it again clears the summed momentum, as the second call shows.
    RigidBody::WatchSceneMomentum();
    body->SetLinearDamping(0.0f);
    body->SetVelocity(XMFLOAT3(3.0f, 0.0f, 4.0f));
    owner.FixedUpdate();
    // Mass 2 at speed 5.
    EXPECT_TRUE(Near3(RigidBody::GetSceneMomentum(), XMFLOAT3(6.0f, 0.0f, 8.0f), 1e-5f));
    // Watching again starts the sum from zero.
    RigidBody::WatchSceneMomentum();
    EXPECT_TRUE(Near3(RigidBody::GetSceneMomentum(), XMFLOAT3(0.0f, 0.0f, 0.0f), 0.0f));
    // The debug layer still shows 10, the length of (6, 0, 8), after the restart.
    EXPECT_NE(Debug::BuildLayerText().find(L"Rigidbody scene momentum: 10"), std::wstring::npos);
}
