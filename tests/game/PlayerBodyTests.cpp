// The player's stick figure: its joints where the body table puts them, the pose of its animations
// at known times (from the keyframe table: each list starts and ends at rest, angles in radians),
// and the whirl's two particle systems on the katana.
#include "GameTestEnvironment.h"

#include "core/Application.h"
#include "core/InputManager.h"
#include "core/MyTime.h"
#include "game/GameScene.h"
#include "game/Player.h"
#include "game/PlayerWeapons.h"
#include "game/ScoringSystem.h"
#include "scene/AnimatedJoint.h"
#include "scene/Camera.h"
#include "scene/GameObjectManager.h"
#include "world/ParticleSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace DirectX;

namespace
{
std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

class PlayerBodyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager = GameTestManager();
        ASSERT_NE(manager, nullptr);
        EnterState(GameScene::kStatePlaying);
        SetGameTimeScale(1.0f);
        player = GameScene::GetCurrent()->GetPlayer();
        ASSERT_NE(player, nullptr);
        RunGameFrames(1, 0.0f);
        player->ResetPose();
    }

    void TearDown() override
    {
        player->ResetPose();
        MyTime::Instance()->deltaTime = 0.0;
    }

    GameObjectManager* manager = nullptr;
    Player* player = nullptr;
};

struct JointCase
{
    const wchar_t* part;
    const wchar_t* meshPart;   // the mesh object the joint carries or, for the hand, holds it
    XMFLOAT3 offset;           // joint minus mesh, in the world, at rest
};

// Every joint stands at its mesh's position plus the table's offset (the hand 0.15 below the lower
// left arm), the figure at rest and unturned.
TEST_F(PlayerBodyTest, JointsStandAtTheirMeshPlusTheTableOffset)
{
    const JointCase cases[] = {
        {L"TorsoUpper", L"TorsoUpper", {0, -0.14f, 0}},
        {L"TorsoLower", L"TorsoLower", {0, 0.14f, 0}},
        {L"Head", L"Head", {0, -0.08f, 0}},
        {L"LegUpperLeft", L"LegUpperLeft", {0, 0.21f, 0}},
        {L"LegLowerLeft", L"LegLowerLeft", {0, 0.285f, 0}},
        {L"LegUpperRight", L"LegUpperRight", {0, 0.21f, 0}},
        {L"LegLowerRight", L"LegLowerRight", {0, 0.285f, 0}},
        {L"ArmUpperLeft", L"ArmUpperLeft", {0, 0.19f, 0}},
        {L"ArmLowerLeft", L"ArmLowerLeft", {0, 0.19f, 0}},
        {L"ArmUpperRight", L"ArmUpperRight", {0, 0.19f, 0}},
        {L"ArmLowerRight", L"ArmLowerRight", {0, 0.19f, 0}},
        {L"HandLeft", L"ArmLowerLeft", {0, -0.15f, 0}},
    };
    for (const JointCase& c : cases)
    {
        AnimatedJoint* joint = player->GetBodyJoint(c.part);
        ASSERT_NE(joint, nullptr) << Narrow(c.part);
        AnimatedJoint* meshJoint = player->GetBodyJoint(c.meshPart);
        auto* mesh = dynamic_cast<GameObject*>(meshJoint->GetOwner());
        ASSERT_NE(mesh, nullptr) << Narrow(c.part);
        const XMFLOAT3 j = joint->GetWorldPosition();
        const XMFLOAT3 m = mesh->GetWorldPosition();
        EXPECT_NEAR(j.x - m.x, c.offset.x, 1e-5f) << Narrow(c.part);
        EXPECT_NEAR(j.y - m.y, c.offset.y, 1e-5f) << Narrow(c.part);
        EXPECT_NEAR(j.z - m.z, c.offset.z, 1e-5f) << Narrow(c.part);
    }
    // The head carries the camera.
    EXPECT_EQ(player->GetCamera()->GetParent(), player->GetHead());
    EXPECT_EQ(player->GetBodyJoint(L"Head")->GetOwner(), player->GetHead());
}

struct BodyPoseCase
{
    int32_t animation;
    float seconds;   // played from rest in one frame
    const wchar_t* part;
    XMFLOAT3 axis;
    float angle;   // radians about the axis
};

// Poses half-way between two keys (slerp from rest to one angle is half the angle), on a key, and
// past the end (one wrap). Durations: 2 walking 1.0 s, 5 0.1 s, 7 (the sword's, walking) 0.4 s,
// 8 the whirl's 0.2 s ("Player.WhirlDuration"), 9 the dash's 0.34 s.
TEST_F(PlayerBodyTest, TheBodyTakesTheKeyframedPoseAtAKnownTime)
{
    const XMFLOAT3 x(1, 0, 0);
    const XMFLOAT3 y(0, 1, 0);
    const BodyPoseCase cases[] = {
        // walking: LegUpperLeft 0 -> 0.3 about x over 0..0.25
        {2, 0.125f, L"LegUpperLeft", x, 0.15f},
        // Head 0.4 -> 0 about y over 0.25..0.5
        {2, 0.375f, L"Head", y, 0.2f},
        // LegUpperRight 0 -> 0.3 about x over 0.5..0.75
        {2, 0.625f, L"LegUpperRight", x, 0.15f},
        // 1.125 s wraps once to 0.125
        {2, 1.125f, L"LegUpperLeft", x, 0.15f},
        // 5: ArmUpperRight 0 -> -0.3 about x over 0..0.25 of 0.1 s
        {5, 0.0125f, L"ArmUpperRight", x, -0.15f},
        // 7: LegLowerLeft 0.3 -> 0 about x over 0.75..1 of 0.4 s
        {7, 0.35f, L"LegLowerLeft", x, 0.15f},
        // 8: ArmUpperLeft 0 -> -pi/2 about x over 0..0.2 of 0.2 s, then held
        {8, 0.02f, L"ArmUpperLeft", x, -XM_PI / 4.0f},
        {8, 0.1f, L"ArmUpperLeft", x, -XM_PI / 2.0f},
        // 9: the same list over 0.34 s
        {9, 0.034f, L"ArmUpperLeft", x, -XM_PI / 4.0f},
        {9, 0.17f, L"ArmUpperLeft", x, -XM_PI / 2.0f},
    };
    for (const BodyPoseCase& c : cases)
    {
        player->ResetPose();
        MyTime::Instance()->deltaTime = c.seconds;
        player->Play(c.animation);
        AnimatedJoint* joint = player->GetBodyJoint(c.part);
        ASSERT_NE(joint, nullptr);
        const XMFLOAT4 q = joint->GetRotation();
        const float s = std::sin(c.angle / 2.0f);
        const std::string label = std::to_string(c.animation) + " " + Narrow(c.part) + " " + std::to_string(c.seconds);
        EXPECT_NEAR(q.x, c.axis.x * s, 1e-4f) << label;
        EXPECT_NEAR(q.y, c.axis.y * s, 1e-4f) << label;
        EXPECT_NEAR(q.z, c.axis.z * s, 1e-4f) << label;
        EXPECT_NEAR(q.w, std::cos(c.angle / 2.0f), 1e-4f) << label;
        // A joint without a list for the animation stays at rest.
        const XMFLOAT4 rest = player->GetBodyJoint(L"TorsoLower")->GetRotation();
        EXPECT_EQ(rest.w, 1.0f) << label;
    }
}

// In a round the body walks while W is held (walking clock from rest: after 4 frames of 1/32 s the
// left thigh is half-way to its first key, 0.15 about x) and comes back to rest when the key is up.
TEST_F(PlayerBodyTest, TheRoundPlaysTheWalkingAnimationWhileMovingAndRestsStanding)
{
    InputManager* input = Application::GetInputManager();
    player->PlayWithoutReset(Player::kAnimIdle);
    input->OnKeyDown(EngineKey::W);
    RunGameFrames(4, static_cast<float>(kExactFrame));
    EXPECT_TRUE(player->IsMoving());
    EXPECT_EQ(player->GetCurrentAnimation(), Player::kAnimWalk);
    const XMFLOAT4 q = player->GetBodyJoint(L"LegUpperLeft")->GetRotation();
    EXPECT_NEAR(q.x, std::sin(0.075f), 1e-4f);
    EXPECT_NEAR(q.w, std::cos(0.075f), 1e-4f);
    input->OnKeyUp(EngineKey::W);
    RunGameFrames(1, static_cast<float>(kExactFrame));
    EXPECT_FALSE(player->IsMoving());
    EXPECT_EQ(player->GetCurrentAnimation(), Player::kAnimIdle);
    EXPECT_EQ(player->GetBodyJoint(L"LegUpperLeft")->GetRotation().w, 1.0f);
}

int CountParticleSystems(GameObjectManager* manager)
{
    int count = 0;
    for (const std::vector<GameObject*>* list : {&manager->GetObjects(), &manager->GetPendingObjects()})
        for (GameObject* object : *list)
            if (dynamic_cast<ParticleSystem*>(object) && !object->IsDestroyed())
                ++count;
    return count;
}

// Every restart makes the two whirl systems on the katana anew, idle and hidden; restarting shows
// them, stopping lets them fade. Restarts leave no systems behind.
TEST_F(PlayerBodyTest, WhirlParticlesSitOnTheKatanaIdleUntilASkillRestartsThem)
{
    struct Expected
    {
        uint32_t particles;   // twice the maximum
        XMFLOAT4 color;
    };
    const Expected expected[2] = {{8000, {0.9f, 0.1f, 0.0f, 1.0f}}, {2000, {0.5f, 0.3f, 0.1f, 1.0f}}};
    for (int i = 0; i < 2; ++i)
    {
        ParticleSystem* system = player->GetWhirlParticles(i);
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(system->GetParent(), player->GetKatana());
        EXPECT_EQ(system->particleCount, expected[i].particles);
        EXPECT_EQ(system->color.x, expected[i].color.x);
        EXPECT_EQ(system->color.y, expected[i].color.y);
        EXPECT_EQ(system->color.z, expected[i].color.z);
        EXPECT_EQ(system->startSize, 0.015f);
        EXPECT_EQ(system->endSize, 0.015f);
        EXPECT_EQ(system->duration, 1.0f);
        EXPECT_EQ(system->gravity, 4.0f);
        EXPECT_TRUE(system->worldSpaceVectors);
        EXPECT_FALSE(system->attached);
        EXPECT_EQ(system->GetPosition().y, -1.3f);
        EXPECT_EQ(system->GetScale().y, 3.0f);
        EXPECT_TRUE(system->finished);
        EXPECT_FALSE(system->IsVisible());
    }

    player->RestartWhirlParticles();
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_FALSE(player->GetWhirlParticles(i)->finished);
        EXPECT_TRUE(player->GetWhirlParticles(i)->IsVisible());
        EXPECT_FALSE(player->GetWhirlParticles(i)->stopEmission);
    }
    player->StopWhirlParticles();
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(player->GetWhirlParticles(i)->stopEmission);

    // A dash restarts them and its end stops them.
    player->GetScoring()->AddPoints(20.0f);
    player->GetWeapons()->TryDash();
    ASSERT_EQ(player->GetActionState(), Player::kActionDash);
    EXPECT_FALSE(player->GetWhirlParticles(0)->stopEmission);
    EXPECT_TRUE(player->GetWhirlParticles(0)->IsVisible());
    RunGameFrames(12, static_cast<float>(kExactFrame));
    EXPECT_EQ(player->GetActionState(), Player::kActionIdle);
    EXPECT_TRUE(player->GetWhirlParticles(0)->stopEmission);

    const int before = CountParticleSystems(manager);
    for (int round = 0; round < 3; ++round)
    {
        EnterState(GameScene::kStatePlaying);
        // Two restarts in one frame leave one pair.
        EnterState(GameScene::kStatePlaying);
        FlushFrameEnd();
        FlushFrameEnd();
    }
    EXPECT_EQ(CountParticleSystems(manager), before);
}
}   // namespace
