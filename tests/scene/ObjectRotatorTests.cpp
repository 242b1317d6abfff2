// The rotator turns its object by speed x scaled time about the object's own axes, x then y then z.
#include "scene/ObjectRotator.h"

#include "core/MyTime.h"
#include "scene/GameObject.h"
#include "scene/GameObjectManager.h"

#include "SceneTestEnvironment.h"
#include "SceneTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace DirectX;

namespace
{
// A full turn in radians; a rotator speed of kTwoPi makes one turn per second of scaled time.
constexpr float kTwoPi = 6.2831853f;
constexpr float kRotatorHalfPi = 1.5707963f;

class ObjectRotatorTest : public ::testing::Test
{
protected:
    // The object is made after the application has started, so its renderable part finds the device.
    void SetUp() override
    {
        ASSERT_TRUE(StartSceneTestApplication(64, 48));
        owned = std::make_unique<GameObject>();
    }
    void TearDown() override
    {
        // Takes the object out of the renderable lists before the fixture's unique_ptr deletes it.
        if (owned)
            RemoveFromRenderableLists({owned.get()});
    }

    // Sets the scaled frame time that the rotator reads, then calls the object's Update directly,
    // without a manager, once per frame.
    void RunUpdates(int count, double scaledDelta)
    {
        MyTime::Instance()->deltaTime = scaledDelta;
        for (int i = 0; i < count; ++i)
            object().Update();
    }

    // The object's view direction: +z turned by its current rotation quaternion.
    XMFLOAT3 Forward()
    {
        XMFLOAT3 f;
        XMStoreFloat3(&f, XMVector3Rotate(XMVectorSet(0, 0, 1, 0), XMLoadFloat4(&object().GetRotation())));
        return f;
    }

    GameObject& object() { return *owned; }

    std::unique_ptr<GameObject> owned;
};

// At 2 pi per second, 0.25 s turns a quarter turn, and three more quarters complete the turn. The
// uneven frames add up to 3 x 0.1 + 0.2 + 0.5 = 1.0 s, one more full turn, so only the summed time
// matters; the tolerance is looser for the longer chain of products.
TEST_F(ObjectRotatorTest, OneTurnAboutYPerSecondOfScaledTime)
{
    object().AddComponent<ObjectRotator>(0.0f, kTwoPi, 0.0f);
    RunUpdates(1, 0.25);
    // A quarter turn about y takes +z to +x.
    EXPECT_TRUE(Float3Near(Forward(), XMFLOAT3(1, 0, 0), 1e-5f));
    RunUpdates(3, 0.25);
    EXPECT_TRUE(SameRotation(object().GetRotation(), XMFLOAT4(0, 0, 0, 1), 1e-5f));
    // The same second in uneven frames gives the same turn.
    RunUpdates(3, 0.1);
    RunUpdates(1, 0.2);
    RunUpdates(1, 0.5);
    EXPECT_TRUE(SameRotation(object().GetRotation(), XMFLOAT4(0, 0, 0, 1), 1e-4f));
}

TEST_F(ObjectRotatorTest, StandsStillWhileScaledTimeIsZero)
{
    object().AddComponent<ObjectRotator>(1.0f, 2.0f, 3.0f);
    object().SetRotation(AxisAngle(0, 0, 1, 0.5f));
    RunUpdates(5, 0.0);
    EXPECT_TRUE(SameRotation(object().GetRotation(), AxisAngle(0, 0, 1, 0.5f), 1e-6f));
}

// XMQuaternionMultiply(a, b) applies a and then b, so the expected value is the starting rotation
// followed by the x, y and z turns for 1 s at the given speeds.
TEST_F(ObjectRotatorTest, AppliesXThenYThenZAfterTheCurrentRotation)
{
    const XMFLOAT4 start = AxisAngle(0, 1, 0, 0.3f);
    object().SetRotation(start);
    object().AddComponent<ObjectRotator>(kRotatorHalfPi, 0.5f, 0.25f);
    RunUpdates(1, 1.0);

    XMVECTOR expected = XMLoadFloat4(&start);
    expected = XMQuaternionMultiply(expected, XMQuaternionRotationAxis(XMVectorSet(1, 0, 0, 0), kRotatorHalfPi));
    expected = XMQuaternionMultiply(expected, XMQuaternionRotationAxis(XMVectorSet(0, 1, 0, 0), 0.5f));
    expected = XMQuaternionMultiply(expected, XMQuaternionRotationAxis(XMVectorSet(0, 0, 1, 0), 0.25f));
    XMFLOAT4 e;
    XMStoreFloat4(&e, expected);
    EXPECT_TRUE(SameRotation(object().GetRotation(), e, 1e-5f));

    // Another order gives another rotation: the order is part of the behaviour.
    XMVECTOR reversed = XMLoadFloat4(&start);
    reversed = XMQuaternionMultiply(reversed, XMQuaternionRotationAxis(XMVectorSet(0, 0, 1, 0), 0.25f));
    reversed = XMQuaternionMultiply(reversed, XMQuaternionRotationAxis(XMVectorSet(0, 1, 0, 0), 0.5f));
    reversed = XMQuaternionMultiply(reversed, XMQuaternionRotationAxis(XMVectorSet(1, 0, 0, 0), kRotatorHalfPi));
    XMFLOAT4 r;
    XMStoreFloat4(&r, reversed);
    // The reversed order must differ by more than 1e-3 for these angles.
    EXPECT_FALSE(SameRotation(object().GetRotation(), r, 1e-3f));
}

// With mode 1 the speeds times 0.5 s give (0.1, 0.2, 0.3), passed as pitch, yaw and roll to one
// XMQuaternionRotationRollPitchYaw. The rotation starts at identity, so the result equals that
// single quaternion.
TEST_F(ObjectRotatorTest, ModeOneTurnsByOneRollPitchYawRotation)
{
    ObjectRotator* rotator = object().AddComponent<ObjectRotator>(0.2f, 0.4f, 0.6f);
    rotator->SetMode(1);
    RunUpdates(1, 0.5);
    XMFLOAT4 e;
    XMStoreFloat4(&e, XMQuaternionRotationRollPitchYaw(0.1f, 0.2f, 0.3f));
    EXPECT_TRUE(SameRotation(object().GetRotation(), e, 1e-5f));
}

TEST_F(ObjectRotatorTest, TurnsItsObjectThroughTheManagersUpdate)
{
    GameObjectManager manager(nullptr);
    GameObject* spinning = manager.AddObject<GameObject>();
    // Pi/2 per second for 1 s through the manager's Update gives a quarter turn about y.
    spinning->AddComponent<ObjectRotator>(0.0f, kRotatorHalfPi, 0.0f);
    JoinPendingObjects(manager);
    MyTime::Instance()->deltaTime = 1.0;
    manager.Update();
    EXPECT_TRUE(SameRotation(spinning->GetRotation(), AxisAngle(0, 1, 0, kRotatorHalfPi), 1e-5f));
    // The object is taken out of the renderable lists before it is deleted, so no list is left
    // holding it.
    RemoveFromRenderableLists({spinning});
    delete spinning;
}
}   // namespace
