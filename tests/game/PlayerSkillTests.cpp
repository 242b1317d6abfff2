// The player's skills in a running round of the loaded game scene, driven frame by frame: the dash,
// the whirl, the sword and the shuriken with their meter costs and cooldowns. The player stands at
// the origin facing +z (origin 1.0 above the floor); the shipped settings hold: dash 10 units at 30
// per second (cost 5, cooldown 5 s), whirl 0.2 s (cost 10, cooldown 10 s, kill radius 4, push-back
// 5, query radius 6), shuriken cost 2 every 0.5 s, sword swing 0.4 s with 0.9 s of cooldown, a melee
// kill worth 3 on the meter and a drain of 1 per second of game time.
#include "GameTestEnvironment.h"
#include "TestEnemy.h"

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/Debug.h"
#include "core/InputManager.h"
#include "core/MyTime.h"
#include "core/Random.h"
#include "game/BodyPart.h"
#include "game/Dash.h"
#include "game/GameScene.h"
#include "game/MeleeAttack.h"
#include "game/MeleeEnemy.h"
#include "game/Player.h"
#include "game/PlayerWeapons.h"
#include "game/Projectile.h"
#include "game/RangeEnemy.h"
#include "game/WhirlAttack.h"
#include "scene/GameObjectManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace DirectX;

namespace
{
constexpr float kFrame = static_cast<float>(kExactFrame);

class PlayerSkillTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager = GameTestManager();
        ASSERT_NE(manager, nullptr);
        Random::SeedWith("General", 5);
        // Enemies that stand still and never call a wave when they die.
        Configuration::SetFloat("Enemy.InstantRespawnChance", 0.0f);
        Configuration::SetFloat("Enemy.MeleeMovementSpeed", 0.0f);
        EnterState(GameScene::kStatePlaying);
        SetGameTimeScale(1.0f);
        player = GameScene::GetCurrent()->GetPlayer();
        ASSERT_NE(player, nullptr);
        weapons = player->GetWeapons();
        ASSERT_NE(weapons, nullptr);
        ASSERT_NE(weapons->GetDash(), nullptr);
        ASSERT_NE(weapons->GetWhirl(), nullptr);
        ASSERT_NE(weapons->GetMelee(), nullptr);
        RunGameFrames(1, 0.0f);
        ASSERT_EQ(player->GetActionState(), Player::kActionIdle);
        SetMeter(player, 50.0f);
    }

    void TearDown() override
    {
        for (GameObject* object : manager->GetObjects())
            if (dynamic_cast<EnemyBase*>(object) || dynamic_cast<BodyPart*>(object) ||
                dynamic_cast<Projectile*>(object))
                object->Destroy();
        FlushFrameEnd();
        FlushFrameEnd();
        SetGameTimeScale(1.0f);
        Configuration::SetFloat("Enemy.InstantRespawnChance", 0.3f);
        Configuration::SetFloat("Enemy.MeleeMovementSpeed", 4.0f);
        Configuration::SetFloat("Player.WhirlSlowFactor", 1.0f);
    }

    template <class T> T* SpawnAt(float x, float z)
    {
        T* enemy = manager->AddObject<T>(player);
        enemy->SetPosition(x, 1.0f, z);
        RunGameFrames(1, 0.0f);
        return enemy;
    }

    // Frames of kFrame until the action state is idle again (at most five seconds); their count.
    int RunUntilIdle()
    {
        int frames = 0;
        while (player->GetActionState() != Player::kActionIdle && frames < 160)
        {
            RunGameFrames(1, kFrame);
            ++frames;
        }
        return frames;
    }

    float Heading()
    {
        XMFLOAT3 forward;
        XMStoreFloat3(&forward, XMVector3Rotate(XMVectorSet(0, 0, 1, 0), XMLoadFloat4(&player->GetWorldRotation())));
        return std::atan2(forward.x, forward.z);
    }

    GameObjectManager* manager = nullptr;
    Player* player = nullptr;
    PlayerWeapons* weapons = nullptr;
};

struct DashDirectionCase
{
    float horizontal;
    float vertical;
    XMFLOAT3 expected;
};

TEST(DashDirection, ForwardAndBackwardWinOverSidewaysAndNoInputGoesForward)
{
    const DashDirectionCase cases[] = {
        {0.0f, 0.0f, {0, 0, 1}},    {0.0f, 1.0f, {0, 0, 1}},   {0.0f, -1.0f, {0, 0, -1}},  {1.0f, 0.0f, {1, 0, 0}},
        {-1.0f, 0.0f, {-1, 0, 0}},  {1.0f, 1.0f, {0, 0, 1}},   {-1.0f, -0.5f, {0, 0, -1}}, {0.01f, 0.01f, {0, 0, 1}},
        {0.02f, 0.005f, {1, 0, 0}}, {0.3f, 0.011f, {0, 0, 1}},
    };
    for (const DashDirectionCase& c : cases)
    {
        const XMFLOAT3 d = Dash::LocalDirection(c.horizontal, c.vertical);
        EXPECT_EQ(d.x, c.expected.x) << c.horizontal << ", " << c.vertical;
        EXPECT_EQ(d.y, c.expected.y) << c.horizontal << ", " << c.vertical;
        EXPECT_EQ(d.z, c.expected.z) << c.horizontal << ", " << c.vertical;
    }
}

// 10 units at 30 per second in frames of 1/32 s: 0.9375 per frame, the eleventh frame passes 10
// (10.3125) and still moves its full step. The player's heading turns the dash.
TEST_F(PlayerSkillTest, ADashCoversItsDistanceAlongTheHeadingForItsCost)
{
    struct Case
    {
        float yawDegrees;
        float dx;
        float dz;
    };
    const Case cases[] = {{0.0f, 0.0f, 1.0f}, {90.0f, 1.0f, 0.0f}, {180.0f, 0.0f, -1.0f}};
    for (const Case& c : cases)
    {
        EnterState(GameScene::kStatePlaying);
        RunGameFrames(1, 0.0f);
        SetMeter(player, 50.0f);
        player->SetRotation(XMQuaternionRotationRollPitchYaw(0.0f, c.yawDegrees * XM_PI / 180.0f, 0.0f));
        const XMFLOAT3 start = player->GetWorldPosition();
        weapons->TryDash();
        ASSERT_EQ(player->GetActionState(), Player::kActionDash) << c.yawDegrees;
        EXPECT_FLOAT_EQ(player->GetPoints(), 45.0f);
        const int frames = RunUntilIdle();
        EXPECT_EQ(frames, 11) << c.yawDegrees;
        const XMFLOAT3 end = player->GetWorldPosition();
        EXPECT_NEAR(end.x - start.x, 10.3125f * c.dx, 1e-3f) << c.yawDegrees;
        EXPECT_NEAR(end.z - start.z, 10.3125f * c.dz, 1e-3f) << c.yawDegrees;
        EXPECT_NEAR(end.y, start.y, 1e-5f);
        EXPECT_FALSE(weapons->GetDash()->IsActive());
        // The drain of the dash's frames is the only other cost.
        EXPECT_NEAR(player->GetPoints(), 45.0f - 11 * kFrame, 1e-4f);
    }
}

// The dash kills only what it meets once a quarter of its way (2.5 units) is behind it: an enemy
// behind the start or beside the path stays, one on the path ahead dies.
TEST_F(PlayerSkillTest, ADashKillsTheEnemiesOnItsPathAfterItsFirstQuarter)
{
    TestEnemy* ahead = SpawnAt<TestEnemy>(0.0f, 8.0f);
    TestEnemy* behind = SpawnAt<TestEnemy>(0.0f, -2.5f);
    TestEnemy* beside = SpawnAt<TestEnemy>(4.5f, 5.0f);
    weapons->TryDash();
    ASSERT_EQ(player->GetActionState(), Player::kActionDash);
    RunUntilIdle();
    EXPECT_TRUE(ahead->IsDead());
    EXPECT_FALSE(behind->IsDead());
    EXPECT_FALSE(beside->IsDead());
}

// At the whirl's end: kill within 4 units along the ground (4 itself included), push back the
// others inside the query sphere by 5 units away from the player, leave the rest alone. Each melee
// kill adds 3 to the meter.
TEST_F(PlayerSkillTest, AWhirlKillsWithinItsKillRadiusPushesTheRestAndFillsTheMeter)
{
    MeleeEnemy* nearby = SpawnAt<MeleeEnemy>(2.0f, 0.0f);
    MeleeEnemy* rim = SpawnAt<MeleeEnemy>(0.0f, -4.0f);
    MeleeEnemy* pushed = SpawnAt<MeleeEnemy>(3.0f, 4.0f);   // 5 away
    MeleeEnemy* distant = SpawnAt<MeleeEnemy>(0.0f, 9.0f);
    const float poolBefore = player->GetPoints();
    weapons->TryWhirl();
    ASSERT_EQ(player->GetActionState(), Player::kActionWhirl);
    EXPECT_FLOAT_EQ(player->GetPoints(), poolBefore - 10.0f);
    // Nothing happens before the end.
    RunGameFrames(3, kFrame);
    EXPECT_FALSE(nearby->IsDead());
    const int frames = 3 + RunUntilIdle();
    // 0.2 s in frames of 1/32 s: the seventh frame reaches it.
    EXPECT_EQ(frames, 7);
    EXPECT_TRUE(nearby->IsDead());
    EXPECT_TRUE(rim->IsDead());
    EXPECT_FALSE(pushed->IsDead());
    EXPECT_FALSE(distant->IsDead());
    const XMFLOAT3 p = pushed->GetWorldPosition();
    EXPECT_NEAR(p.x, 3.0f + 3.0f, 1e-3f);
    EXPECT_NEAR(p.z, 4.0f + 4.0f, 1e-3f);
    const XMFLOAT3 f = distant->GetWorldPosition();
    EXPECT_NEAR(f.z, 9.0f, 1e-3f);
    EXPECT_NEAR(player->GetPoints(), poolBefore - 10.0f + 2 * 3.0f - frames * kFrame, 1e-3f);
}

// One full turn over the whirl: half of it after half the duration, none left at the end.
TEST_F(PlayerSkillTest, AWhirlTurnsThePlayerOnceAroundOverItsDuration)
{
    weapons->TryWhirl();
    ASSERT_EQ(player->GetActionState(), Player::kActionWhirl);
    RunGameFrames(1, 0.05f);
    EXPECT_NEAR(Heading(), XM_PI / 2.0f, 1e-3f);
    RunGameFrames(1, 0.05f);
    EXPECT_NEAR(std::fabs(Heading()), XM_PI, 1e-3f);
    RunGameFrames(2, 0.05f);
    EXPECT_EQ(player->GetActionState(), Player::kActionIdle);
    EXPECT_NEAR(Heading(), 0.0f, 1e-3f);
}

// The whirl runs the game at its slow factor and restores normal time at its end; a factor that
// would stop the game (0 or less) is refused with a warning for 1.
TEST_F(PlayerSkillTest, TheWhirlSlowFactorSetsTheTimeScaleAndZeroIsRefused)
{
    struct Case
    {
        float factor;
        float expectedScale;
        bool warned;
        int expectedFrames;   // 0.2 s of game time in real frames of 1/32 s at the scale
    };
    const Case cases[] = {
        {0.5f, 0.5f, false, 13}, {0.25f, 0.25f, false, 26}, {0.0f, 1.0f, true, 7}, {-2.0f, 1.0f, true, 7}};
    MyTime* time = MyTime::Instance();
    for (const Case& c : cases)
    {
        Configuration::SetFloat("Player.WhirlSlowFactor", c.factor);
        const int warningsBefore = Debug::GetWarningCount();
        WhirlAttack* whirl = manager->AddObject<WhirlAttack>(player, 6.0f, 4.0f, 0.2f, 5.0f);
        EXPECT_EQ(Debug::GetWarningCount() > warningsBefore, c.warned) << c.factor;
        RunGameFrames(1, 0.0f);
        whirl->Activate();
        EXPECT_FLOAT_EQ(time->timeScale, c.expectedScale) << c.factor;
        EXPECT_FLOAT_EQ(time->fixedDeltaTime, c.expectedScale * time->configuredFixedDeltaTime) << c.factor;
        int frames = 0;
        while (whirl->IsActive() && frames < 100)
        {
            RunGameFrames(1, kFrame);
            ++frames;
        }
        EXPECT_EQ(frames, c.expectedFrames) << c.factor;
        EXPECT_EQ(time->timeScale, 1.0f);
        EXPECT_FLOAT_EQ(time->fixedDeltaTime, time->configuredFixedDeltaTime);
        whirl->Destroy();
        FlushFrameEnd();
    }
}

// A skill whose cost the meter does not cover does not fire (the shuriken has no such check: the
// throw that empties the meter loses the round).
TEST_F(PlayerSkillTest, SkillCostsAreTakenAndRefusedWhenTheMeterIsTooLow)
{
    struct Case
    {
        const char* skill;
        float pool;
        bool fires;
        float poolAfter;
    };
    const Case cases[] = {
        {"whirl", 10.0f, true, 0.0f}, {"whirl", 9.5f, false, 9.5f}, {"dash", 5.0f, true, 0.0f},
        {"dash", 4.0f, false, 4.0f},  {"shoot", 3.0f, true, 1.0f},  {"shoot", 1.5f, true, 0.0f},
    };
    for (const Case& c : cases)
    {
        EnterState(GameScene::kStatePlaying);
        RunGameFrames(1, 0.0f);
        SetMeter(player, c.pool);
        const std::string skill = c.skill;
        const int shurikensBefore = CountPlayerShurikens();
        if (skill == "whirl")
            weapons->TryWhirl();
        else if (skill == "dash")
            weapons->TryDash();
        else
            weapons->Shoot();
        EXPECT_FLOAT_EQ(player->GetPoints(), c.poolAfter) << c.skill << " " << c.pool;
        if (skill == "whirl")
        {
            EXPECT_EQ(player->GetActionState() == Player::kActionWhirl, c.fires) << c.pool;
            EXPECT_EQ(weapons->GetWhirlTimer() > 0.0f, c.fires);
        }
        else if (skill == "dash")
        {
            EXPECT_EQ(player->GetActionState() == Player::kActionDash, c.fires) << c.pool;
            EXPECT_EQ(weapons->GetDashTimer() > 0.0f, c.fires);
        }
        else
        {
            EXPECT_EQ(CountPlayerShurikens(), shurikensBefore + 1) << c.pool;
        }
        // Emptied by its own cost, the round is lost.
        EXPECT_EQ(player->IsRoundOver(), c.poolAfter <= 0.0f) << c.skill << " " << c.pool;
    }
    EnterState(GameScene::kStatePlaying);
    SetGameTimeScale(1.0f);
}

// After firing, each skill waits for its cooldown of scaled game time: frames of 1/32 s until it
// fires again are the cooldown over the frame's game time (at half speed twice as many). Outside a
// running round nothing fires; a restart makes every skill ready.
TEST_F(PlayerSkillTest, CooldownsBlockASkillUntilTheyHaveRunOut)
{
    struct Case
    {
        const char* skill;
        float timeScale;
        int expectedFrames;
    };
    const Case cases[] = {{"shoot", 1.0f, 16}, {"dash", 1.0f, 160}, {"whirl", 1.0f, 320}, {"dash", 0.5f, 320}};
    for (const Case& c : cases)
    {
        EnterState(GameScene::kStatePlaying);
        RunGameFrames(1, 0.0f);
        SetMeter(player, 100.0f);
        SetGameTimeScale(c.timeScale);
        const std::string skill = c.skill;
        auto fire = [&]
        {
            const float before = player->GetPoints();
            if (skill == "whirl")
                weapons->TryWhirl();
            else if (skill == "dash")
                weapons->TryDash();
            else
                weapons->Shoot();
            return player->GetPoints() < before;
        };
        ASSERT_TRUE(fire()) << c.skill;
        int frames = 0;
        bool fired = false;
        while (!fired && frames < 400)
        {
            RunGameFrames(1, kFrame);
            ++frames;
            fired = fire();
        }
        EXPECT_EQ(frames, c.expectedFrames) << c.skill << " at time scale " << c.timeScale;
        SetGameTimeScale(1.0f);
        RunUntilIdle();
    }

    EnterState(GameScene::kStateGameOver);
    SetMeter(player, 100.0f);
    weapons->TryWhirl();
    weapons->TryDash();
    weapons->Shoot();
    EXPECT_FLOAT_EQ(player->GetPoints(), 100.0f);
    EXPECT_EQ(player->GetActionState(), Player::kActionIdle);

    EnterState(GameScene::kStatePlaying);
    RunGameFrames(1, 0.0f);
    SetMeter(player, 100.0f);
    weapons->TryDash();
    weapons->Shoot();
    RunUntilIdle();
    EnterState(GameScene::kStatePlaying);
    EXPECT_EQ(weapons->GetShootTimer(), 0.0f);
    EXPECT_EQ(weapons->GetWhirlTimer(), 0.0f);
    EXPECT_EQ(weapons->GetDashTimer(), 0.0f);
}

// A whirl or a dash cannot start while the other runs; either cancels a running sword swing.
TEST_F(PlayerSkillTest, SkillsDoNotOverlapAndCancelTheSword)
{
    weapons->TryDash();
    ASSERT_EQ(player->GetActionState(), Player::kActionDash);
    weapons->TryWhirl();
    EXPECT_EQ(player->GetActionState(), Player::kActionDash);
    EXPECT_FLOAT_EQ(player->GetPoints(), 45.0f);
    RunUntilIdle();

    weapons->PressSword();
    RunGameFrames(1, kFrame);
    MeleeAttack* melee = weapons->GetMelee();
    ASSERT_TRUE(melee->swinging);
    ASSERT_EQ(player->GetActionState(), Player::kActionSwordSwing);
    // The whirl has not fired yet: it fires and ends the swing.
    weapons->TryWhirl();
    EXPECT_FALSE(melee->swinging);
    EXPECT_FALSE(melee->requested);
    EXPECT_EQ(player->GetActionState(), Player::kActionWhirl);
    RunUntilIdle();
}

// The keys and the left mouse button start the skills through the input manager's callbacks.
TEST_F(PlayerSkillTest, KeysAndTheLeftButtonStartTheSkills)
{
    struct Case
    {
        int32_t key;
        int32_t actionState;   // after the key and one frame
    };
    const Case cases[] = {{EngineKey::E, Player::kActionWhirl},
                          {EngineKey::Shift, Player::kActionDash},
                          {EngineKey::MouseLeft, Player::kActionSwordSwing},
                          {EngineKey::Q, Player::kActionIdle}};
    InputManager* input = Application::GetInputManager();
    for (const Case& c : cases)
    {
        EnterState(GameScene::kStatePlaying);
        RunGameFrames(1, 0.0f);
        SetMeter(player, 50.0f);
        input->OnKeyDown(c.key);
        RunGameFrames(1, 0.001f);
        EXPECT_EQ(player->GetActionState(), c.actionState) << c.key;
        input->OnKeyUp(c.key);
        RunUntilIdle();
    }
}

// One press of the left button gives one swing of 0.4 s however long the button stays down; the
// next press after the 0.9 s cooldown gives the next.
TEST_F(PlayerSkillTest, OneSwingPerPressOfTheButton)
{
    MeleeAttack* melee = weapons->GetMelee();
    int swings = 0;
    int swingFrames = 0;
    bool wasSwinging = false;
    auto run = [&](float seconds)
    {
        const int frames = static_cast<int>(seconds / kFrame + 0.5f);
        for (int i = 0; i < frames; ++i)
        {
            RunGameFrames(1, kFrame);
            if (melee->swinging && !wasSwinging)
                ++swings;
            if (melee->swinging)
                ++swingFrames;
            wasSwinging = melee->swinging;
        }
    };
    weapons->PressSword();
    run(3.0f);   // held for three seconds: long enough for two more swings if holding chained them
    EXPECT_EQ(swings, 1);
    // The swing's timer counts 0.4 s of frames after the frame that starts it (13 frames of 1/32 s
    // reach 0.40625), then the frame that ends it.
    EXPECT_EQ(swingFrames, 1 + 13);
    EXPECT_EQ(player->GetActionState(), Player::kActionIdle);
    weapons->ReleaseSword();
    weapons->PressSword();
    run(1.0f);
    EXPECT_EQ(swings, 2);
    weapons->ReleaseSword();
}

// A swing kills a melee enemy standing in the blade's reach, 1.4 ahead and 0.7 to the left, where
// the blade crosses at waist height early in the swing's hit window, and adds the kind's 3 to the
// meter; one behind the player is untouched.
TEST_F(PlayerSkillTest, ASwordSwingKillsAnEnemyInReachAndFillsTheMeter)
{
    MeleeEnemy* inReach = SpawnAt<MeleeEnemy>(-0.7f, 1.4f);
    MeleeEnemy* outOfReach = SpawnAt<MeleeEnemy>(0.0f, -6.0f);
    const float poolBefore = player->GetPoints();
    weapons->PressSword();
    int frames = 0;
    do
    {
        RunGameFrames(1, kFrame);
        ++frames;
    } while (player->GetActionState() != Player::kActionIdle && frames < 100);
    EXPECT_TRUE(inReach->IsDead());
    EXPECT_FALSE(outOfReach->IsDead());
    EXPECT_NEAR(player->GetPoints(), poolBefore + 3.0f - frames * kFrame, 1e-3f);
    weapons->ReleaseSword();
}
// The right button throws a shuriken along the view from 0.8 above the player's origin; 5 units
// ahead it meets the enemy's torso (a torso hit kills) some 0.25 s later, after a drop of about
// 0.3. The kill credits the kind's gain (melee 3, ranged 5) once; the throw costs 2.
TEST_F(PlayerSkillTest, AThrownShurikenKillsTheEnemyAheadAndAddsItsKindsGain)
{
    struct Case
    {
        const char* kind;
        float gain;
    };
    const Case cases[] = {{"melee", 3.0f}, {"ranged", 5.0f}};
    InputManager* input = Application::GetInputManager();
    for (const Case& c : cases)
    {
        EnterState(GameScene::kStatePlaying);
        RunGameFrames(1, 0.0f);
        SetMeter(player, 50.0f);
        const std::string kind = c.kind;
        EnemyBase* enemy = kind == "melee" ? static_cast<EnemyBase*>(SpawnAt<MeleeEnemy>(0.0f, 5.0f))
                                           : static_cast<EnemyBase*>(SpawnAt<RangeEnemy>(0.0f, 5.0f));
        const float before = player->GetPoints();
        input->OnKeyDown(EngineKey::MouseRight);
        RunGameFrames(1, kFrame);
        input->OnKeyUp(EngineKey::MouseRight);
        EXPECT_EQ(CountPlayerShurikens(), 1) << c.kind;
        int frames = 1;
        while (enemy->GetState() != EnemyBase::kStateDead && frames < 32)
        {
            RunGameFrames(1, kFrame);
            ++frames;
        }
        EXPECT_EQ(enemy->GetState(), EnemyBase::kStateDead) << c.kind;
        // 0.25 s of flight is eight frames; the shuriken's own length and the torso's depth make
        // it a frame or two either way.
        EXPECT_GE(frames, 6) << c.kind;
        EXPECT_LE(frames, 10) << c.kind;
        // The shuriken flies on through the falling figure: the kill is credited once.
        RunGameFrames(16, kFrame);
        EXPECT_NEAR(player->GetPoints(), before - 2.0f + c.gain - (frames + 16) * kFrame, 1e-3f) << c.kind;
    }
}
}   // namespace
