// A scripted round of a hundred enemies, spawned in waves by the player's spawner and killed in
// every way a player kills (sword, shuriken on the body, shuriken on an arm then a leg), leaves the
// scene, the resource managers, the device and the process memory as it found them.
#include "core/Application.h"
#include "core/Configuration.h"
#include "core/Random.h"
#include "game/BodyPart.h"
#include "game/EnemyBase.h"
#include "game/EnemySpawner.h"
#include "game/GameScene.h"
#include "game/MeleeEnemy.h"
#include "game/Player.h"
#include "game/Projectile.h"
#include "game/RangeEnemy.h"
#include "scene/GameObjectManager.h"
#include "tests/game/GameTestEnvironment.h"
#include "tests/game/RoundCensus.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace DirectX;

namespace
{
constexpr int kWaves = 10;
constexpr int kEnemiesPerWave = 10;
// Where the enemies spawn, how they fall and where their pieces fly comes from the "General" stream.
constexpr uint32_t kRoundSeed = 34;

class EnemyRoundTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager = GameTestManager();
        ASSERT_NE(manager, nullptr);
        player = GameScene::GetCurrent()->GetPlayer();
        ASSERT_NE(player, nullptr);
        spawner = player->GetComponent<EnemySpawner>();
        ASSERT_NE(spawner, nullptr);
        SetGameTimeScale(1.0f);
        respawnChance = Configuration::GetFloat("Enemy.InstantRespawnChance", 1.0f);
        perWave = Configuration::GetInt("Enemy.NumEnemiesPerSpawn", 1);
        maxEnemies = Configuration::GetInt("Enemy.MaxEnemies", 15);
        // Deaths must not call extra waves: the round spawns exactly its hundred.
        Configuration::SetFloat("Enemy.InstantRespawnChance", 0.0f);
        Configuration::SetInt("Enemy.NumEnemiesPerSpawn", kEnemiesPerWave);
        // Corpses count until they are removed 8 s after death: the cap must not cut a wave short.
        Configuration::SetInt("Enemy.MaxEnemies", 1000);
        spawner->LoadSettings();
    }
    void TearDown() override
    {
        Configuration::SetFloat("Enemy.InstantRespawnChance", respawnChance);
        Configuration::SetInt("Enemy.NumEnemiesPerSpawn", perWave);
        Configuration::SetInt("Enemy.MaxEnemies", maxEnemies);
        spawner->LoadSettings();
    }

    // Ten waves of ten: each wave is spawned by the player's spawner (each enemy ranged with the
    // spawner's share, one in ten, taken when the scene was built), plays half a second, and is
    // killed before it reaches the player, a third of it by the sword, a third by a shuriken in
    // the body, a third by a shuriken in an arm, then one in a leg. The corpses, their blood, the
    // spawn effects and the shurikens then have 10 s of game time to go. Every round starts the
    // random stream alike, so every round is the same round. Returns the kills.
    int PlayRound(float& meterGain)
    {
        Random::SeedWith("General", kRoundSeed);
        int kills = 0;
        meterGain = 0.0f;
        for (int wave = 0; wave < kWaves; ++wave)
        {
            const int made = spawner->SpawnWave();
            EXPECT_EQ(made, kEnemiesPerWave);
            RunGameFrames(5, 0.1f);
            std::vector<EnemyBase*> alive;
            for (GameObject* object : manager->GetObjects())
                if (EnemyBase* enemy = dynamic_cast<EnemyBase*>(object))
                    if (!enemy->IsDead() && enemy->GetState() != EnemyBase::kStateDead)
                        alive.push_back(enemy);
            EXPECT_EQ(alive.size(), size_t(kEnemiesPerWave));
            for (size_t i = 0; i < alive.size(); ++i)
            {
                EnemyBase* enemy = alive[i];
                if (dynamic_cast<MeleeEnemy*>(enemy))
                    meterGain += static_cast<MeleeEnemy*>(enemy)->GetMeterGain();
                else if (dynamic_cast<RangeEnemy*>(enemy))
                    meterGain += static_cast<RangeEnemy*>(enemy)->GetMeterGain();
                const XMFLOAT3 p = enemy->GetWorldPosition();
                switch (i % 3)
                {
                case 0:
                    enemy->Kill(XMFLOAT3(p.x + 0.3f, p.y, p.z), 12.0f);
                    break;
                case 1:
                    enemy->HitBodyPart(L"TorsoUpper", p);
                    break;
                default:
                    enemy->HitBodyPart(L"ArmLowerLeft", p);
                    RunGameFrames(1, 0.1f);
                    enemy->HitBodyPart(L"LegUpperRight", p);
                    break;
                }
                ++kills;
            }
            RunGameFrames(2, 0.1f);
        }
        // Corpses go 8 s after death, blood after 2 s, spawn effects after 4 s, shurikens after 5 s.
        RunGameFrames(100, 0.1f);
        FlushFrameEnd();
        FlushFrameEnd();
        return kills;
    }

    GameObjectManager* manager = nullptr;
    Player* player = nullptr;
    EnemySpawner* spawner = nullptr;
    float respawnChance = 1.0f;
    int perWave = 1;
    int maxEnemies = 15;
};
}   // namespace

TEST_F(EnemyRoundTest, AHundredSpawnsAndDeathsLeaveEveryCountWhereItWas)
{
    // The counts are only worth comparing if they see what an enemy makes.
    {
        const RoundCensus empty = TakeRoundCensus(manager);
        spawner->SpawnWave();
        const RoundCensus one = TakeRoundCensus(manager);
        EXPECT_EQ(one.liveCount, empty.liveCount + kEnemiesPerWave);
        // Per enemy: itself, 11 body parts, 4 spawn emitters, each emitter with its own material and
        // buffers, and a lit material of its own.
        EXPECT_EQ(one.objects, empty.objects + kEnemiesPerWave * 16);
        EXPECT_EQ(one.particleSystems, empty.particleSystems + kEnemiesPerWave * 4);
        EXPECT_EQ(one.materials, empty.materials + kEnemiesPerWave * (1 + 4));
        EXPECT_EQ(one.litMaterials, empty.litMaterials + kEnemiesPerWave);
        EXPECT_GT(one.deviceReferences, empty.deviceReferences);
        // Each enemy's own allocations are above the memory tolerances: one enemy left behind fails.
        EXPECT_GT(one.newBytes - empty.newBytes, kEnemiesPerWave * kRoundNewBytesTolerance);
        EXPECT_GT(one.newBlocks - empty.newBlocks, kEnemiesPerWave * kRoundNewBlocksTolerance);
        for (GameObject* object : manager->GetPendingObjects())
            if (EnemyBase* enemy = dynamic_cast<EnemyBase*>(object))
                enemy->Destroy();
        FlushFrameEnd();
        FlushFrameEnd();
    }

    // A first round fills what is made once per process (meshes, sprite textures, sounds, the
    // shared sphere buffers) and settles the heap. It also takes the lists that are kept for reuse
    // to the most the round needs of them: the collision system's pair and band lists and its
    // contact solver's scratch polytope grow with the crowd and the contacts a frame meets. The
    // second round repeats the first, so none of them grows again; whatever the program holds more
    // after it, the round has left behind.
    float gain = 0.0f;
    PlayRound(gain);

    const RoundCensus before = TakeRoundCensus(manager);
    const float pointsBefore = player->GetPoints();
    const int kills = PlayRound(gain);
    const RoundCensus after = TakeRoundCensus(manager);

    EXPECT_EQ(kills, kWaves * kEnemiesPerWave);
    // Every kill credited its kind's gain once; none reached the player to take points.
    EXPECT_GT(gain, 0.0f);
    EXPECT_NEAR(player->GetPoints(), pointsBefore + gain, 1e-3f);

    ExpectSameCounts(before, after);
    ExpectSameMemory(before, after);
}
