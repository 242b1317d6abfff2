// A round played through the game scene's own states with a fixed seed, the engine clock running
// as in the game: a name is entered, the countdown runs out, the player's spawner sends its waves,
// a scripted player kills the enemies with the sword and shurikens through the mouse buttons, the
// meter rises by the kinds' gains, then the player lowers the sword, the enemies' hits and the
// drain empty the meter and the round ends on the game-over screen. A second round leaves every
// count where the first one left it.
#include "GameTestEnvironment.h"
#include "RoundCensus.h"

#include "core/Application.h"
#include "core/InputManager.h"
#include "core/MyTime.h"
#include "core/Random.h"
#include "game/EnemyBase.h"
#include "game/EnemySpawner.h"
#include "game/GameScene.h"
#include "game/MeleeEnemy.h"
#include "game/Player.h"
#include "game/PlayerInterface.h"
#include "game/PlayerWeapons.h"
#include "game/RangeEnemy.h"
#include "scene/GameObjectManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace DirectX;

namespace
{
// The spawner's third draw after the seed decides the first enemy's kind: 0.025 for this seed
// (xorshift32 by hand), below the ranged share of 0.1, so the round opens with a ranged enemy.
constexpr uint32_t kSeed = 22;
// The player fights until this many kills, then stands still.
constexpr int kKillsToFight = 6;
// The shipped meter: 10 at the start, 1 per second of drain, a shot 2, a melee kill 3, a ranged 5,
// a hit 3.
constexpr float kInitialPool = 10.0f;
constexpr float kShotCost = 2.0f;
constexpr float kMeleeGain = 3.0f;
constexpr float kRangeGain = 5.0f;
// A melee enemy closer than this is met with the sword, turned so that it stands a little to the
// left of the view, where the blade passes at waist height in the swing's hit window.
constexpr float kSwordDistance = 3.0f;
constexpr float kSwordTurnRadians = 0.46f;

struct RoundLog
{
    std::vector<int> states;   // every state the scene was in, in order, each once per stay
    int meleeKills = 0;
    int rangeKills = 0;
    int shots = 0;
    int swordPresses = 0;
    float poolAtLastKill = 0.0f;       // the meter after the frame of the last kill
    float expectedAtLastKill = 0.0f;   // start + gains - shots - drain up to that frame
    int spawned = 0;
    bool lost = false;
    float timeScaleAtEnd = -1.0f;
};

class ScriptedRoundTest : public GameSceneTest
{
protected:
    void SetUp() override
    {
        GameSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NE(player->GetWeapons(), nullptr);
        // One enemy at the start and one every 2 s, 8 to 9 units out: close enough for a
        // shuriken to reach a ranged enemy standing where it spawned. Deaths call no extra waves.
        ASSERT_TRUE(SetInt("Enemy.StartEnemies", 1));
        ASSERT_TRUE(SetFloat("Enemy.InitialSpawnInterval", 2.0f));
        ASSERT_TRUE(SetInt("Enemy.NumEnemiesPerSpawn", 1));
        ASSERT_TRUE(SetFloat("Enemy.MinSpawnRadius", 8.0f));
        ASSERT_TRUE(SetFloat("Enemy.MaxSpawnRadius", 9.0f));
        ASSERT_TRUE(SetFloat("Enemy.InstantRespawnChance", 0.0f));
        ASSERT_TRUE(SetFloat("Enemy.MeleeMovementSpeed", 4.0f));
    }

    void TearDown() override
    {
        RestoreSettings();
        if (!input)
            return;
        input->OnKeyUp(EngineKey::MouseLeft);
        input->OnKeyUp(EngineKey::MouseRight);
        EnterState(GameScene::kStateNameEntry);
        if (EnemySpawner* spawner = player->GetComponent<EnemySpawner>())
            spawner->LoadSettings();
        FlushFrameEnd();
        FlushFrameEnd();
    }

    void Frame()
    {
        PlayGameFrames(1, kExactFrame);
        const int state = scene->GetState();
        if (log.states.empty() || log.states.back() != state)
            log.states.push_back(state);
    }

    // Living enemies: in the scene, neither dead nor removed.
    std::vector<EnemyBase*> LivingEnemies()
    {
        std::vector<EnemyBase*> living;
        for (GameObject* object : manager->GetObjects())
            if (EnemyBase* enemy = dynamic_cast<EnemyBase*>(object))
                if (!enemy->IsDestroyed() && !enemy->IsDead() && enemy->GetState() != EnemyBase::kStateDead &&
                    enemy->GetState() != EnemyBase::kStateRemoved)
                    living.push_back(enemy);
        return living;
    }

    float BearingTo(EnemyBase* enemy, float* distance)
    {
        const XMFLOAT3 e = enemy->GetWorldPosition();
        const XMFLOAT3 p = player->GetWorldPosition();
        const float dx = e.x - p.x;
        const float dz = e.z - p.z;
        *distance = std::sqrt(dx * dx + dz * dz);
        return std::atan2(dx, dz);
    }

    void Face(float yaw) { player->SetRotation(XMQuaternionRotationRollPitchYaw(0.0f, yaw, 0.0f)); }

    // One frame of the scripted player: a ranged enemy is shot at (facing it), a melee enemy in
    // reach gets the sword; buttons pressed in one frame are released in the next.
    void Fight()
    {
        input->OnKeyUp(EngineKey::MouseRight);
        input->OnKeyUp(EngineKey::MouseLeft);
        if (player->GetActionState() != Player::kActionIdle)
            return;
        PlayerWeapons* weapons = player->GetWeapons();
        for (EnemyBase* enemy : LivingEnemies())
        {
            float distance = 0.0f;
            const float bearing = BearingTo(enemy, &distance);
            if (dynamic_cast<RangeEnemy*>(enemy) && weapons->GetShootTimer() <= 0.0f)
            {
                Face(bearing);
                input->OnKeyDown(EngineKey::MouseRight);
                ++log.shots;
                return;
            }
            if (dynamic_cast<MeleeEnemy*>(enemy) && distance < kSwordDistance)
            {
                Face(bearing + kSwordTurnRadians);
                input->OnKeyDown(EngineKey::MouseLeft);
                ++log.swordPresses;
                return;
            }
        }
    }

    // From the name prompt to the game-over screen. Returns false when a stage does not end.
    bool PlayRound()
    {
        log = RoundLog();
        EnterState(GameScene::kStateNameEntry);
        Frame();
        player->GetInterface()->ShowNamePrompt(L"Zed");
        input->OnKeyDown(EngineKey::Return);
        input->OnKeyUp(EngineKey::Return);
        Frame();
        // The countdown: 3 s of frames.
        for (int i = 0; i < 200 && scene->GetState() == GameScene::kStateCountdown; ++i)
            Frame();
        if (scene->GetState() != GameScene::kStatePlaying)
            return false;
        // The spawner draws its first places and kinds in the first fixed step of the round.
        Random::SeedWith("General", kSeed);

        std::map<EnemyBase*, bool> seen;   // living enemies of the last frame and whether ranged
        int kills = 0;
        for (int i = 0; i < 2000 && scene->GetState() == GameScene::kStatePlaying; ++i)
        {
            if (kills < kKillsToFight)
                Fight();
            else
            {
                input->OnKeyUp(EngineKey::MouseRight);
                input->OnKeyUp(EngineKey::MouseLeft);
            }
            Frame();
            // The round's end resets every object: what goes then was not killed.
            if (scene->GetState() != GameScene::kStatePlaying)
                break;
            // Deaths of this frame: enemies living before and no longer; new ones are counted.
            std::map<EnemyBase*, bool> now;
            for (EnemyBase* enemy : LivingEnemies())
                now[enemy] = dynamic_cast<RangeEnemy*>(enemy) != nullptr;
            bool killed = false;
            for (const auto& entry : seen)
                if (!now.count(entry.first))
                {
                    entry.second ? ++log.rangeKills : ++log.meleeKills;
                    ++kills;
                    killed = true;
                }
            for (const auto& entry : now)
                if (!seen.count(entry.first))
                    ++log.spawned;
            seen = now;
            if (killed && !player->IsRoundOver())
            {
                log.poolAtLastKill = player->GetPoints();
                log.expectedAtLastKill = kInitialPool + kMeleeGain * log.meleeKills + kRangeGain * log.rangeKills -
                                         kShotCost * log.shots - MyTime::Instance()->GetTotalScaledTime();
            }
            if (player->IsRoundOver())
                log.lost = !player->HasWon();
        }
        input->OnKeyUp(EngineKey::MouseRight);
        input->OnKeyUp(EngineKey::MouseLeft);
        log.timeScaleAtEnd = MyTime::Instance()->timeScale;
        // The reset of the round's end removed every enemy; their deletion is done at frame ends.
        Frame();
        Frame();
        // Enter on the end screen goes back to the name prompt.
        input->OnKeyDown(EngineKey::Return);
        input->OnKeyUp(EngineKey::Return);
        Frame();
        Frame();
        return true;
    }

    void ExpectRoundPlayed(const char* round)
    {
        // Name entry, countdown, playing, game over, and back to the name prompt.
        const std::vector<int> expectedStates = {GameScene::kStateNameEntry, GameScene::kStateCountdown,
                                                 GameScene::kStatePlaying, GameScene::kStateGameOver,
                                                 GameScene::kStateNameEntry};
        EXPECT_EQ(log.states, expectedStates) << round;
        EXPECT_TRUE(log.lost) << round;
        EXPECT_EQ(log.timeScaleAtEnd, 0.0f) << round;
        EXPECT_GE(log.meleeKills + log.rangeKills, kKillsToFight) << round;
        EXPECT_GE(log.rangeKills, 1) << round;
        EXPECT_GE(log.meleeKills, 1) << round;
        // Enemies kept coming after the player stopped fighting.
        EXPECT_GT(log.spawned, log.meleeKills + log.rangeKills) << round;
        // No hit reached the player while it fought: the meter is the start, the kills' gains,
        // the shots' costs and the drain of the game time, exactly.
        EXPECT_NEAR(log.poolAtLastKill, log.expectedAtLastKill, 1e-3f) << round;
        EXPECT_GT(log.poolAtLastKill, 0.0f) << round;
        std::printf("%s: %d spawned, %d melee and %d ranged killed, %d sword presses, %d shots, meter %.3f at the "
                    "last kill\n",
                    round, log.spawned, log.meleeKills, log.rangeKills, log.swordPresses, log.shots,
                    log.poolAtLastKill);
    }

    RoundLog log;
};
}   // namespace

TEST_F(ScriptedRoundTest, EnemiesAreKilledTheMeterRisesAndTheRoundEndsLeavingEveryCount)
{
    // A first round also makes what is made once per process (sprite textures, sounds, list
    // capacities); the second is counted.
    ASSERT_TRUE(PlayRound());
    ExpectRoundPlayed("first round");
    const RoundCensus before = TakeRoundCensus(manager);
    ASSERT_TRUE(PlayRound());
    ExpectRoundPlayed("second round");
    const RoundCensus after = TakeRoundCensus(manager);
    EXPECT_EQ(after.enemies, size_t(0));
    ExpectSameCounts(before, after);
    ExpectSameMemory(before, after);
}
