// The ball joint pulls two body parts so their anchors meet half-way, and breaks for good once the
// anchors are further apart than 0.15.
#include "scene/BallJoint.h"

#include "scene/GameObject.h"

#include "SceneTestEnvironment.h"
#include "SceneTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace DirectX;

namespace
{
// Each test gets a fresh 64 by 48 test application, two parts and a joint. The parts and the joint
// are held by unique_ptr, so TearDown decides the order in which they go away.
class BallJointTest : public ::testing::Test
{
protected:
    // Two parts one unit apart on x, joined at the point half-way between them.
    void SetUp() override
    {
        ASSERT_TRUE(StartSceneTestApplication(64, 48));
        first = std::make_unique<GameObject>(Transformation(XMFLOAT3(0, 0, 0)));
        second = std::make_unique<GameObject>(Transformation(XMFLOAT3(1, 0, 0)));
        Transformation anchor(XMFLOAT3(0.5f, 0, 0));
        joint = std::make_unique<BallJoint>(first.get(), second.get(), anchor);
    }
    void TearDown() override
    {
        // The joint is reset first, so it is destroyed while both parts it was given are still
        // alive.
        joint.reset();
        // A test may already have deleted a part (the deletion test resets second), so only parts
        // still held are taken out of the renderable lists.
        if (first)
            RemoveFromRenderableLists({first.get()});
        if (second)
            RemoveFromRenderableLists({second.get()});
    }

    // Moves the second part along x, pulling its anchor away from the first one.
    void PullSecondApart(float distance)
    {
        const XMFLOAT3 p = second->GetPosition();
        // Only x changes, so the gap between the anchors grows by exactly distance along x.
        second->SetPosition(p.x + distance, p.y, p.z);
    }

    std::unique_ptr<GameObject> first;
    std::unique_ptr<GameObject> second;
    std::unique_ptr<BallJoint> joint;
};

TEST_F(BallJointTest, AnchorsStartAtTheAnchorPointUnderTheirParts)
{
    EXPECT_EQ(joint->GetParent(), first.get());
    EXPECT_EQ(joint->GetSecondAnchor().GetParent(), second.get());
    EXPECT_TRUE(Float3Near(joint->GetWorldPosition(), XMFLOAT3(0.5f, 0, 0), 1e-6f));
    EXPECT_TRUE(Float3Near(joint->GetSecondAnchor().GetWorldPosition(), XMFLOAT3(0.5f, 0, 0), 1e-6f));
    EXPECT_FLOAT_EQ(joint->GetBreakDistance(), 0.15f);
    EXPECT_FALSE(joint->IsBroken());
    // Neither part has a rigid body here.
    EXPECT_EQ(joint->GetFirstRigidBody(), nullptr);
    EXPECT_EQ(joint->GetSecondRigidBody(), nullptr);
}

TEST_F(BallJointTest, PullsBothPartsHalfWayTogether)
{
    // Worked case: second moves to x = 1.1 and its anchor to 0.6. The gap to the first anchor at
    // 0.5 is 0.1, below 0.15, so each part moves 0.05 toward the other: first to 0.05, second to
    // 1.05, and both anchors meet at 0.55.
    PullSecondApart(0.1f);
    joint->Update();
    EXPECT_FALSE(joint->IsBroken());
    EXPECT_TRUE(Float3Near(first->GetWorldPosition(), XMFLOAT3(0.05f, 0, 0), 1e-6f));
    EXPECT_TRUE(Float3Near(second->GetWorldPosition(), XMFLOAT3(1.05f, 0, 0), 1e-6f));
    EXPECT_TRUE(Float3Near(joint->GetWorldPosition(), joint->GetSecondAnchor().GetWorldPosition(), 1e-6f));
}

TEST_F(BallJointTest, PullsAlongTheGapInAnyDirection)
{
    // A gap of (0, 0.06, -0.08), 0.1 long: each part moves by half of it.
    second->SetPosition(1.0f, 0.06f, -0.08f);
    // The gap is sqrt(0.06² + 0.08²) = 0.1, inside the break distance, so the pull happens along
    // the gap's direction.
    joint->Update();
    EXPECT_FALSE(joint->IsBroken());
    EXPECT_TRUE(Float3Near(first->GetWorldPosition(), XMFLOAT3(0, 0.03f, -0.04f), 1e-6f));
    EXPECT_TRUE(Float3Near(second->GetWorldPosition(), XMFLOAT3(1.0f, 0.03f, -0.04f), 1e-6f));
}

TEST_F(BallJointTest, JustInsideTheBreakDistanceStillPulls)
{
    // 0.149 is just under 0.15, so the joint still pulls: half of 0.149 is the 0.0745 the first
    // part moves.
    PullSecondApart(0.149f);
    joint->Update();
    EXPECT_FALSE(joint->IsBroken());
    EXPECT_TRUE(Float3Near(first->GetWorldPosition(), XMFLOAT3(0.0745f, 0, 0), 1e-6f));
}

TEST_F(BallJointTest, BreaksBeyondTheBreakDistanceAndNeverPullsAgain)
{
    // 0.16 is past the break distance: the joint breaks and pulls nothing. The zero tolerance on
    // the first part shows it was not moved at all.
    PullSecondApart(0.16f);
    joint->Update();
    EXPECT_TRUE(joint->IsBroken());
    EXPECT_TRUE(Float3Near(first->GetWorldPosition(), XMFLOAT3(0, 0, 0), 0.0f));
    EXPECT_TRUE(Float3Near(second->GetWorldPosition(), XMFLOAT3(1.16f, 0, 0), 1e-6f));

    // The gap shrinks to 0.06, well inside the break distance, yet the joint stays broken and
    // moves nothing: breaking is permanent.
    PullSecondApart(-0.1f);
    joint->Update();
    EXPECT_TRUE(joint->IsBroken());
    EXPECT_TRUE(Float3Near(first->GetWorldPosition(), XMFLOAT3(0, 0, 0), 0.0f));
    EXPECT_TRUE(Float3Near(second->GetWorldPosition(), XMFLOAT3(1.06f, 0, 0), 1e-6f));
}

TEST_F(BallJointTest, APartDeletedFirstBreaksTheJointInsteadOfBeingMoved)
{
    // Taken out of the renderable lists before deletion, as TearDown does for the parts it still
    // holds.
    RemoveFromRenderableLists({second.get()});
    second.reset();
    // Once its part is deleted, the second anchor reports no parent.
    EXPECT_EQ(joint->GetSecondAnchor().GetParent(), nullptr);
    // With the second anchor parentless, Update breaks the joint instead of pulling, and the first
    // part stays exactly at the origin.
    joint->Update();
    EXPECT_TRUE(joint->IsBroken());
    EXPECT_TRUE(Float3Near(first->GetWorldPosition(), XMFLOAT3(0, 0, 0), 0.0f));
}
}   // namespace
