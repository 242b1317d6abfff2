#include "core/MyTime.h"
#include "core/Random.h"
#include "game/BodyPart.h"
#include "game/EnemyBase.h"
#include "game/GameScene.h"
#include "game/MeleeEnemy.h"
#include "game/Player.h"
#include "game/RangeEnemy.h"
#include "scene/AnimatedJoint.h"
#include "scene/GameObjectManager.h"
#include "tests/game/GameTestEnvironment.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

using namespace DirectX;

namespace
{
BodyPart* FindPart(EnemyBase* enemy, const std::wstring& name)
{
    std::function<BodyPart*(BodyPart*)> search = [&](BodyPart* part) -> BodyPart*
    {
        if (part->GetName() == name)
            return part;
        for (BodyPart* child : part->GetChildParts())
            if (BodyPart* found = search(child))
                return found;
        return nullptr;
    };
    for (BodyPart* root : enemy->GetRootBodyParts())
        if (BodyPart* found = search(root))
            return found;
    return nullptr;
}

enum class Kind
{
    Melee,
    Range
};

// One pose: the enemy plays the animation from its start for `seconds` (one Play of that frame
// time), and the part's joint must hold the rotation worked out by hand from the keyframe table:
// the two keys around the normalised time, turned into quaternions (roll about z first, then pitch
// about x, then yaw about y) and interpolated along the shortest arc.
struct PoseCase
{
    const char* what;
    Kind kind;
    int32_t animation;
    float seconds;
    const wchar_t* part;
    XMFLOAT4 expected;
};

const PoseCase kPoses[] = {
    // Walk (1 s): at 0.125 half-way from the identity to a yaw of 0.4, so a yaw of 0.2.
    {"head turning while walking", Kind::Melee, 2, 0.125f, L"Head", {0.0f, 0.0998334f, 0.0f, 0.9950042f}},
    // Walk at 0.375: half-way back from a pitch of -0.7 to the identity.
    {"right thigh swinging back", Kind::Melee, 2, 0.375f, L"LegUpperRight", {-0.1741081f, 0.0f, 0.0f, 0.9847265f}},
    // Swing (0.75 s): 0.45 s is t = 0.6, two thirds from a pitch of -2.5 (t 0.5) to the identity
    // (t 0.65), so a pitch of -2.5 / 3.
    {"right forearm striking", Kind::Melee, 3, 0.45f, L"ArmLowerRight", {-0.4047146f, 0.0f, 0.0f, 0.9144431f}},
    // Throw (1 s): t = 0.575 lies half-way between a yaw of +1 (t 0.5) and -1 (t 0.65).
    {"upper body between its turns", Kind::Range, 4, 0.575f, L"TorsoUpper", {0.0f, 0.0f, 0.0f, 1.0f}},
    // Throw at t = 0.3125: half-way between (pitch -1, yaw 0.2, roll 0.8) and (-2, 0.4, 1.8).
    {"left arm raised to throw", Kind::Range, 4, 0.3125f, L"ArmUpperLeft",
     {-0.4497501f, 0.5281664f, 0.4869814f, 0.5306733f}},
    // A part without keys for the animation keeps its rest pose.
    {"lower torso without keys", Kind::Range, 4, 0.3125f, L"TorsoLower", {0.0f, 0.0f, 0.0f, 1.0f}},
};

class EnemyAnimationTest : public ::testing::TestWithParam<PoseCase>
{
protected:
    void SetUp() override
    {
        manager = GameTestManager();
        ASSERT_NE(manager, nullptr);
        player = GameScene::GetCurrent()->GetPlayer();
        ASSERT_NE(player, nullptr);
        Random::SeedWith("General", 5);
        SetGameTimeScale(1.0f);
    }
    void TearDown() override
    {
        for (GameObject* object : manager->GetPendingObjects())
            if (dynamic_cast<EnemyBase*>(object))
                object->Destroy();
        for (GameObject* object : manager->GetObjects())
            if (dynamic_cast<EnemyBase*>(object))
                object->Destroy();
        FlushFrameEnd();
        FlushFrameEnd();
        MyTime::Instance()->deltaTime = 0.0;
    }

    EnemyBase* Make(Kind kind)
    {
        EnemyBase* enemy = kind == Kind::Melee ? static_cast<EnemyBase*>(manager->AddObject<MeleeEnemy>(player))
                                               : static_cast<EnemyBase*>(manager->AddObject<RangeEnemy>(player));
        enemy->SetPosition(40.0f, 1.0f, 40.0f);
        return enemy;
    }

    GameObjectManager* manager = nullptr;
    Player* player = nullptr;
};
}   // namespace

TEST_P(EnemyAnimationTest, AJointTakesThePoseOfTheKeyframeTable)
{
    const PoseCase& pose = GetParam();
    EnemyBase* enemy = Make(pose.kind);
    BodyPart* part = FindPart(enemy, pose.part);
    ASSERT_NE(part, nullptr);
    AnimatedJoint* joint = part->GetJoint();
    ASSERT_NE(joint, nullptr);

    MyTime::Instance()->deltaTime = pose.seconds;
    enemy->Play(pose.animation);
    EXPECT_EQ(enemy->GetCurrentAnimation(), pose.animation);
    EXPECT_FLOAT_EQ(enemy->GetTime(), pose.seconds);

    const XMFLOAT4 q = joint->GetRotation();
    // q and -q are one rotation.
    const float sign = q.x * pose.expected.x + q.y * pose.expected.y + q.z * pose.expected.z +
                                   q.w * pose.expected.w <
                               0.0f
                           ? -1.0f
                           : 1.0f;
    EXPECT_NEAR(sign * q.x, pose.expected.x, 1e-4f);
    EXPECT_NEAR(sign * q.y, pose.expected.y, 1e-4f);
    EXPECT_NEAR(sign * q.z, pose.expected.z, 1e-4f);
    EXPECT_NEAR(sign * q.w, pose.expected.w, 1e-4f);

    // The part turns about its pivot, where the joint stands (the head's pivot moved when the
    // sphere was scaled after the joint was placed).
    if (std::wstring(pose.part) != L"Head")
    {
        const XMFLOAT3 pivot = part->GetPivot().GetWorldPosition();
        const XMFLOAT3 at = joint->GetWorldPosition();
        EXPECT_NEAR(pivot.x, at.x, 1e-4f);
        EXPECT_NEAR(pivot.y, at.y, 1e-4f);
        EXPECT_NEAR(pivot.z, at.z, 1e-4f);
    }

    // Back at rest: every joint of the figure is the identity again and the clock is at 0.
    enemy->ResetPose();
    EXPECT_EQ(enemy->GetTime(), 0.0f);
    const XMFLOAT4 rest = joint->GetRotation();
    EXPECT_EQ(rest.x, 0.0f);
    EXPECT_EQ(rest.y, 0.0f);
    EXPECT_EQ(rest.z, 0.0f);
    EXPECT_EQ(rest.w, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Poses, EnemyAnimationTest, ::testing::ValuesIn(kPoses),
                         [](const ::testing::TestParamInfo<PoseCase>& info)
                         {
                             std::string name = info.param.what;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });
