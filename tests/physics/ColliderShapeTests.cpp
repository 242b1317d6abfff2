/*
 * Checks the values each collider shape derives from its owner's node: node scale, support points,
 * bounding sphere and inertia. Each test adds colliders to a TestObject owner, reads these values,
 * then moves, turns, scales or sweeps the owner and checks how the values follow. Capsules
 * register with CollisionSystem as soon as they are made, so the tests that build one unregister
 * it before ending. The slab is shown to stay unregistered and to ignore its owner's placement and
 * scale. The last test covers an owner that is not a node: construction reports one warning, and a
 * push-out moves nothing.
 */
#include "core/Debug.h"
#include "physics/BinaryCollider.h"
#include "physics/CapsuleCollider.h"
#include "physics/CollisionSystem.h"
#include "physics/OBBCollider.h"
#include "physics/SphereCollider.h"
#include "tests/physics/PhysicsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace DirectX;

TEST(ColliderShapes, ASphereTakesItsSizeFromTheScaleOfItsNodes)
{
    // The owner's scale is (2, 1, 1), so the local radius 0.5 becomes 1.0, taken from the largest
    // axis.
    TestObject owner(XMFLOAT3(1.0f, 2.0f, 3.0f), XMFLOAT3(2.0f, 1.0f, 1.0f));
    SphereCollider* sphere = owner.Add<SphereCollider>(0.5f, false);
    EXPECT_TRUE(Near3(sphere->GetScale(), XMFLOAT3(0.5f, 0.5f, 0.5f), 0.0f));
    EXPECT_EQ(sphere->Transformation::GetParent(), &owner) << "the collider hangs under its owner";
    EXPECT_FLOAT_EQ(sphere->GetRadius(), 1.0f);
    // The support along -z is centre (1, 2, 3) minus 1, even though the owner's z scale is 1. The
    // sphere stays round at the largest world scale.
    EXPECT_TRUE(Near3(sphere->Support(XMFLOAT3(0.0f, 0.0f, -1.0f)), XMFLOAT3(1.0f, 2.0f, 2.0f), 1e-6f));
    EXPECT_FLOAT_EQ(sphere->GetBoundingSphere().radius, 1.0f);
    // 2/5 × mass 5 × radius² 1 = 2 about each axis.
    EXPECT_TRUE(Near3(sphere->ComputeInertia(5.0f), XMFLOAT3(2.0f, 2.0f, 2.0f), 1e-6f));

    owner.SetPosition(-4.0f, 0.0f, 0.0f);
    EXPECT_TRUE(Near3(sphere->GetBoundingSphere().centre, XMFLOAT3(-4.0f, 0.0f, 0.0f), 0.0f)) << "it follows the owner";
    // The setter takes a local radius, which the owner's x scale of 2 doubles to 4.
    sphere->SetRadius(2.0f);
    EXPECT_FLOAT_EQ(sphere->GetRadius(), 4.0f);
}

TEST(ColliderShapes, ABoxSupportTakesTheNegativeSideOfPerpendicularAxes)
{
    TestObject owner(XMFLOAT3(0.0f, 0.0f, 0.0f));
    OBBCollider* box = owner.Add<OBBCollider>(XMFLOAT3(1.0f, 2.0f, 3.0f), false);
    // The direction has zero y and z components, and the box takes -2 and -3 for those ties.
    EXPECT_TRUE(Near3(box->Support(XMFLOAT3(1.0f, 0.0f, 0.0f)), XMFLOAT3(1.0f, -2.0f, -3.0f), 0.0f));
    EXPECT_TRUE(Near3(box->Support(XMFLOAT3(0.0f, 0.6f, 0.8f)), XMFLOAT3(-1.0f, 2.0f, 3.0f), 0.0f));
    // The corner distance is sqrt(1 + 4 + 9) = sqrt(14).
    EXPECT_NEAR(box->GetBoundingSphere().radius, std::sqrt(14.0f), 1e-6f);
    // Mass 12: (4 + 36, 4 + 36, 4 + 16) / 12 * 12 / ... = (m / 12) (4 sy^2 + 4 sz^2, ...).
    EXPECT_TRUE(Near3(box->ComputeInertia(12.0f), XMFLOAT3(52.0f, 40.0f, 20.0f), 1e-4f));

    // Turned a quarter about y, the box's x axis points along world -z.
    owner.SetRotation(0.0f, std::sqrt(0.5f), 0.0f, std::sqrt(0.5f));
    // The box's z axis now points along world +x. The direction has no component on it, so the tie
    // goes to -3, which lands at world x = -3. The box's x axis lies along world -z, which gives z
    // = -1, and y ties to -2.
    EXPECT_TRUE(Near3(box->Support(XMFLOAT3(0.0f, 0.0f, -1.0f)), XMFLOAT3(-3.0f, -2.0f, -1.0f), 1e-5f));
}

TEST(ColliderShapes, ACapsuleReachesBeyondItsRadiusAlongItsAxis)
{
    TestObject owner(XMFLOAT3(0.0f, 1.0f, 0.0f));
    CapsuleCollider* capsule = owner.Add<CapsuleCollider>(0.7f, 0.5f);
    EXPECT_TRUE(capsule->IsRegistered()) << "capsules always register";
    EXPECT_TRUE(Near3(capsule->GetScale(), XMFLOAT3(0.5f, 0.85f, 0.5f), 1e-7f));
    // The end points sit 0.7 above and below the owner's y of 1, and the radius adds 0.5: 1 + 0.7
    // + 0.5 = 2.2. The bottom support is 1 - 1.2 = -0.2.
    EXPECT_TRUE(Near3(capsule->Support(XMFLOAT3(0.0f, 1.0f, 0.0f)), XMFLOAT3(0.0f, 2.2f, 0.0f), 1e-6f));
    EXPECT_TRUE(Near3(capsule->Support(XMFLOAT3(0.0f, -1.0f, 0.0f)), XMFLOAT3(0.0f, -0.2f, 0.0f), 1e-6f));
    EXPECT_TRUE(Near3(capsule->Support(XMFLOAT3(1.0f, 0.0f, 0.0f)), XMFLOAT3(0.5f, 0.3f, 0.0f), 1e-6f))
        << "a tie between the end points takes the lower one";
    // 1.2 is the end-point distance 0.7 plus the radius 0.5.
    EXPECT_NEAR(capsule->GetBoundingSphere().radius, 1.2f, 1e-6f) << "the sphere covers the end caps";
    // Mass 3: cylinder 0.7 long and caps share the mass by volume.
    EXPECT_TRUE(Near3(capsule->ComputeInertia(3.0f), XMFLOAT3(0.8557317f, 0.3384146f, 0.8557317f), 1e-5f));

    owner.SetRotation(0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f));
    // A quarter turn about z lays the capsule's axis along world x, so the far end reaches x =
    // -1.2 while y stays at the owner's 1.
    EXPECT_TRUE(Near3(capsule->Support(XMFLOAT3(-1.0f, 0.0f, 0.0f)), XMFLOAT3(-1.2f, 1.0f, 0.0f), 1e-6f));
    // The capsule registered itself on creation, so it is removed here and does not stay in
    // CollisionSystem for later tests.
    CollisionSystem::Unregister(capsule);
}

TEST(ColliderShapes, SweptShapesReachAlongTheirMotion)
{
    TestObject owner(XMFLOAT3(0.0f, 0.0f, 0.0f));
    SphereCollider* sphere = owner.Add<SphereCollider>(0.5f, false);
    OBBCollider* box = owner.Add<OBBCollider>(XMFLOAT3(0.5f, 0.5f, 0.5f), false);
    CapsuleCollider* capsule = owner.Add<CapsuleCollider>(0.7f, 0.5f);
    ICollideable* shapes[] = {sphere, box, capsule};
    float radii[3];
    XMFLOAT3 forward[3], backward[3];
    for (int i = 0; i < 3; ++i)
    {
        // The unswept values are recorded before any fixed step, as the baseline for the checks
        // after the move.
        radii[i] = shapes[i]->GetBoundingSphere().radius;
        forward[i] = shapes[i]->Support(XMFLOAT3(1.0f, 0.0f, 0.0f));
        backward[i] = shapes[i]->Support(XMFLOAT3(-1.0f, 0.0f, 0.0f));
    }

    owner.FixedUpdate();
    for (ICollideable* shape : shapes)
    {
        EXPECT_TRUE(Near3(shape->GetCurrentPosition(), XMFLOAT3(0.0f, 0.0f, 0.0f), 0.0f)) << "no sweep, no record";
        // Each shape is toggled exactly once, which turns sweeping on.
        shape->ToggleSweep();
        EXPECT_TRUE(shape->IsSweeping());
    }
    // Moved 0.3 along x since the last fixed step.
    owner.SetPosition(0.3f, 0.0f, 0.0f);
    owner.FixedUpdate();
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Near3(shapes[i]->GetPreviousPosition(), XMFLOAT3(0.0f, 0.0f, 0.0f), 0.0f));
        EXPECT_TRUE(Near3(shapes[i]->GetCurrentPosition(), XMFLOAT3(0.3f, 0.0f, 0.0f), 1e-7f));
        // After a move of 0.3, the bounding radius grows by exactly that length.
        EXPECT_NEAR(shapes[i]->GetBoundingSphere().radius, radii[i] + 0.3f, 1e-6f);
        const XMFLOAT3 ahead = shapes[i]->Support(XMFLOAT3(1.0f, 0.0f, 0.0f));
        const XMFLOAT3 behind = shapes[i]->Support(XMFLOAT3(-1.0f, 0.0f, 0.0f));
        EXPECT_NEAR(ahead.x, forward[i].x + 0.6f, 1e-6f) << "moved 0.3 and reaching 0.3 further";
        EXPECT_NEAR(behind.x, backward[i].x + 0.3f, 1e-6f) << "against the motion only the move counts";
    }
    CollisionSystem::Unregister(capsule);
}

TEST(ColliderShapes, TheFloorSlabIgnoresItsNode)
{
    struct Case
    {
        XMFLOAT3 normal;
        XMFLOAT3 tangent1;
    };
    // rest is derived from edge, so the tilted normal (edge, rest, 0) has unit length by
    // construction.
    const float edge = 0.57735f;
    const float rest = std::sqrt(1.0f - edge * edge);
    // For the up normal, tangent1 is (0, 0, -1). For the +x normal, it is (0, -1, 0).
    const Case cases[] = {
        {XMFLOAT3(0.0f, 1.0f, 0.0f), XMFLOAT3(0.0f, 0.0f, -1.0f)},
        {XMFLOAT3(edge, rest, 0.0f), XMFLOAT3(rest / std::sqrt(rest * rest + edge * edge), -edge, 0.0f)},
        {XMFLOAT3(1.0f, 0.0f, 0.0f), XMFLOAT3(0.0f, -1.0f, 0.0f)},
    };
    for (const Case& c : cases)
    {
        // The owner sits at (5, 5, 5) with uniform scale 3. The checks below show the slab uses
        // neither.
        TestObject owner(XMFLOAT3(5.0f, 5.0f, 5.0f), 3.0f);
        BinaryCollider* slab = owner.Add<BinaryCollider>(c.normal, 2.0f);
        EXPECT_TRUE(Near3(slab->GetTangent1(), c.tangent1, 1e-5f));
        XMFLOAT3 t2;
        // tangent2 is expected to be normal × tangent1.
        XMStoreFloat3(&t2, XMVector3Cross(XMLoadFloat3(&c.normal), XMLoadFloat3(&slab->GetTangent1())));
        EXPECT_TRUE(Near3(slab->GetTangent2(), t2, 1e-6f));
        // The top face is at height 2 along the normal, wherever the owner is.
        const XMFLOAT3 top = slab->Support(c.normal);
        // The top face's height along the normal is 2, the slab's own value, despite the owner's
        // position and scale.
        EXPECT_NEAR(XMVectorGetX(XMVector3Dot(XMLoadFloat3(&top), XMLoadFloat3(&c.normal))), 2.0f, 1e-4f);
        const XMFLOAT3 bottom = slab->Support(XMFLOAT3(-c.normal.x, -c.normal.y, -c.normal.z));
        // The bottom face lies at -1000 along the normal, within 1e-2.
        EXPECT_NEAR(XMVectorGetX(XMVector3Dot(XMLoadFloat3(&bottom), XMLoadFloat3(&c.normal))), -1000.0f, 1e-2f);
        EXPECT_FALSE(slab->IsRegistered());
        EXPECT_EQ(slab->GetBoundingSphere().radius, 3.4028235e37f);
        // The expected inertia is 0.999 on each axis for mass 3.
        EXPECT_TRUE(Near3(slab->ComputeInertia(3.0f), XMFLOAT3(0.999f, 0.999f, 0.999f), 1e-6f));
    }
}

TEST(ColliderShapes, AnOwnerThatIsNoNodeIsReported)
{
    class Bare : public ComponentOwner<GameObject>
    {
    };
    Bare bare;
    // The warning count is taken before construction, so the next check requires exactly one new
    // warning.
    const int warnings = Debug::GetWarningCount();
    SphereCollider* sphere = new SphereCollider(&bare, 0.5f, false);
    EXPECT_EQ(Debug::GetWarningCount(), warnings + 1);
    EXPECT_EQ(sphere->GetOwnerNode(), nullptr);
    CollisionInfo info;
    info.normal = XMFLOAT3(1.0f, 0.0f, 0.0f);
    info.depth = 1.0f;
    // A push of depth 1 along x leaves the sphere at the origin, because there is no owner node to
    // move.
    CollisionSystem::PushOut(sphere, info, 1.0f);
    EXPECT_TRUE(Near3(sphere->GetWorldPosition(), XMFLOAT3(0.0f, 0.0f, 0.0f), 0.0f));
    // The sphere was created with new directly, so the test deletes it.
    delete sphere;
}
