#include "core/Configuration.h"
#include "core/MyTime.h"
#include "core/Random.h"
#include "game/EnemyBase.h"
#include "game/EnemySpawner.h"
#include "game/GameScene.h"
#include "game/IEnemyAttacker.h"
#include "game/MeleeEnemy.h"
#include "game/MeleeEnemySpawner.h"
#include "game/Minimap.h"
#include "game/Player.h"
#include "game/RangeEnemy.h"
#include "game/Spawner.h"
#include "scene/GameObject.h"
#include "scene/GameObjectManager.h"
#include "tests/game/GameTestEnvironment.h"
#include "tests/game/TestEnemy.h"
#include "tests/support/TestApplication.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace DirectX;

namespace
{
// Records the positions it is asked to fill and creates nothing, so the wave arithmetic can be
// followed without enemies.
class RecordingSpawner : public Spawner
{
public:
    using Spawner::Spawner;
    std::vector<XMFLOAT3> spawned;

protected:
    EnemyBase* SpawnEnemy(const XMFLOAT3& position) override
    {
        spawned.push_back(position);
        return nullptr;
    }
};

void SetSpawnKeys(float initialInterval, float decrease, int wavesPerDecrease, int perWave, int maxEnemies)
{
    Configuration::SetFloat("Enemy.InitialSpawnInterval", initialInterval);
    Configuration::SetFloat("Enemy.SpawnIntervalDecrease", decrease);
    Configuration::SetInt("Enemy.SpawnCountUntilSpawnIntervalDecrease", wavesPerDecrease);
    Configuration::SetInt("Enemy.NumEnemiesPerSpawn", perWave);
    Configuration::SetInt("Enemy.MaxEnemies", maxEnemies);
    Configuration::SetFloat("Enemy.MinSpawnRadius", 15.0f);
    Configuration::SetFloat("Enemy.MaxSpawnRadius", 18.0f);
}

class SpawnerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager = GameTestManager();
        ASSERT_NE(manager, nullptr);
        Random::SeedWith("General", 1234);
        SetGameTimeScale(1.0f);
        Configuration::SetInt("Enemy.StartEnemies", 0);
    }
    void TearDown() override
    {
        for (GameObject* object : manager->GetObjects())
            if (auto* enemy = dynamic_cast<EnemyBase*>(object))
                enemy->Destroy();
        FlushFrameEnd();
        FlushFrameEnd();
        EXPECT_EQ(EnemyBase::GetLiveCount(), 0);
    }
    GameObjectManager* manager = nullptr;
};
}   // namespace

// Each wave comes one interval after the previous one (fixed steps of 0.01 s); the interval is cut
// once the wave count exceeds the waves per decrease, and only while it is above 0.5 s.
TEST_F(SpawnerTest, WavesFollowTheIntervalAndItsDecreases)
{
    struct Case
    {
        float initial;
        float decrease;
        int wavesPerDecrease;
        std::vector<float> expectedIntervals;   // the interval after each wave
    };
    const Case cases[] = {
        // Above 0.5 s: seven waves at 2.0 (the count must exceed 6), then 1.0, ...
        {2.0f, 0.5f, 6, {2.0f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.5f, 0.5f}},
        // Two waves per decrease with factor 0.75: 0.8 for three waves, then 0.6, then 0.45 (below 0.5: stays).
        {0.8f, 0.25f, 2, {0.8f, 0.8f, 0.6f, 0.6f, 0.6f, 0.45f, 0.45f, 0.45f, 0.45f, 0.45f}},
        // At the floor already: never decreased.
        {0.5f, 0.5f, 0, {0.5f, 0.5f, 0.5f, 0.5f}},
    };
    GameObject owner;
    RemoveFromRenderableLists({&owner});
    for (const Case& c : cases)
    {
        SetSpawnKeys(c.initial, c.decrease, c.wavesPerDecrease, 1, 1000);
        RecordingSpawner spawner(&owner);
        spawner.LoadSettings();
        MyTime::Instance()->fixedDeltaTime = 0.01f;
        double elapsed = 0.0;
        double nextWave = c.initial;
        size_t waves = 0;
        for (int step = 0; step < 100000 && waves < c.expectedIntervals.size(); ++step)
        {
            spawner.FixedUpdate();
            elapsed += 0.01;
            if (spawner.spawned.size() > waves)
            {
                ASSERT_EQ(spawner.spawned.size(), waves + 1);
                EXPECT_NEAR(elapsed, nextWave, 0.011) << "wave " << waves << " of case " << c.initial;
                EXPECT_NEAR(spawner.GetInterval(), c.expectedIntervals[waves], 1e-4f) << "after wave " << waves;
                nextWave += spawner.GetInterval();
                ++waves;
            }
        }
        EXPECT_EQ(waves, c.expectedIntervals.size());
        spawner.spawned.clear();
    }
}

TEST_F(SpawnerTest, StartWavesComeAtTheFirstStepAndPositionsLieOnTheRing)
{
    SetSpawnKeys(100.0f, 0.1f, 6, 4, 1000);
    Configuration::SetInt("Enemy.StartEnemies", 3);
    GameObject owner(Transformation(XMFLOAT3(5.0f, 1.0f, -3.0f)));
    RemoveFromRenderableLists({&owner});
    RecordingSpawner spawner(&owner);
    spawner.LoadSettings();
    MyTime::Instance()->fixedDeltaTime = 0.01f;
    spawner.FixedUpdate();
    // Three waves of four.
    ASSERT_EQ(spawner.spawned.size(), 12u);
    for (size_t i = 0; i < spawner.spawned.size(); ++i)
    {
        const XMFLOAT3& p = spawner.spawned[i];
        const float radius = std::hypot(p.x - 5.0f, p.z + 3.0f);
        EXPECT_GE(radius, 15.0f - 1e-3f);
        EXPECT_LE(radius, 18.0f + 1e-3f);
        // One unit above the floor at height 0.
        EXPECT_FLOAT_EQ(p.y, 1.0f);
        // Within one wave no two closer than 1.0.
        const size_t wave = i / 4;
        for (size_t j = wave * 4; j < i; ++j)
        {
            const XMFLOAT3& q = spawner.spawned[j];
            EXPECT_GE(std::sqrt((p.x - q.x) * (p.x - q.x) + (p.z - q.z) * (p.z - q.z)), 1.0f);
        }
    }
    // Nothing more until the interval has passed.
    for (int i = 0; i < 50; ++i)
        spawner.FixedUpdate();
    EXPECT_EQ(spawner.spawned.size(), 12u);
}

TEST_F(SpawnerTest, AWaveStopsWhenNoFreePlaceIsFound)
{
    // A ring of radius 0.1 holds no two points 1.0 apart: the second enemy of the wave fails after
    // ten turns of the direction and ends the wave.
    SetSpawnKeys(100.0f, 0.1f, 6, 5, 1000);
    Configuration::SetFloat("Enemy.MinSpawnRadius", 0.1f);
    Configuration::SetFloat("Enemy.MaxSpawnRadius", 0.1f);
    GameObject owner;
    RemoveFromRenderableLists({&owner});
    RecordingSpawner spawner(&owner);
    spawner.LoadSettings();
    EXPECT_EQ(spawner.SpawnWave(), 1);
}

TEST_F(SpawnerTest, NeverMoreEnemiesAliveThanTheMaximum)
{
    SetSpawnKeys(0.05f, 0.1f, 6, 4, 25);
    GameObject* owner = manager->AddObject<GameObject>();
    TestEnemySpawner* spawner = owner->AddComponent<TestEnemySpawner>(owner);
    spawner->LoadSettings();
    int peak = 0;
    int lastWaveCount = 0;
    // 0.05 s waves of four for 1 s of game time: 80 asked for, 25 allowed.
    for (int frame = 0; frame < 60; ++frame)
    {
        RunGameFrames(1, 1.0f / 60.0f);
        peak = std::max(peak, EnemyBase::GetLiveCount());
        lastWaveCount = spawner->GetWaveCount();
    }
    EXPECT_EQ(peak, 25);
    EXPECT_EQ(EnemyBase::GetLiveCount(), 25);
    // At the cap a wave creates nothing, yet it still counts towards the decrease.
    EXPECT_EQ(spawner->SpawnWave(), 0);
    EXPECT_GT(lastWaveCount, 0);
    owner->Destroy();
}

// The melee-only spawner makes melee enemies even where the game's spawner would make only ranged
// ones (share 1.0), stands each where the wave placed it, aims it at its target and shows it on the
// minimap.
TEST_F(SpawnerTest, MeleeEnemySpawnerMakesOnlyMeleeEnemiesOnTheRing)
{
    SetSpawnKeys(100.0f, 0.1f, 6, 4, 1000);
    Configuration::SetFloat("Enemy.RangePercentage", 1.0f);
    Player* player = GameScene::GetCurrent()->GetPlayer();
    GameObject* owner = manager->AddObject<GameObject>(Transformation(XMFLOAT3(5.0f, 1.0f, -3.0f)));
    Minimap minimap;
    MeleeEnemySpawner* spawner = owner->AddComponent<MeleeEnemySpawner>(player, &minimap);
    EnemySpawner* gameSpawner = owner->AddComponent<EnemySpawner>(player, nullptr);
    spawner->LoadSettings();
    gameSpawner->LoadSettings();
    EXPECT_EQ(gameSpawner->SpawnWave(), 4);
    const std::vector<GameObject*> before = manager->GetPendingObjects();
    ASSERT_EQ(spawner->SpawnWave(), 4);

    std::vector<MeleeEnemy*> made;
    int ranged = 0;
    for (GameObject* object : manager->GetPendingObjects())
    {
        if (std::find(before.begin(), before.end(), object) != before.end())
        {
            ranged += dynamic_cast<RangeEnemy*>(object) ? 1 : 0;
            continue;
        }
        EXPECT_EQ(dynamic_cast<RangeEnemy*>(object), nullptr);
        if (auto* enemy = dynamic_cast<MeleeEnemy*>(object))
            made.push_back(enemy);
    }
    EXPECT_EQ(ranged, 4);   // the game's spawner, for comparison
    ASSERT_EQ(made.size(), 4u);
    for (MeleeEnemy* enemy : made)
    {
        const XMFLOAT3 p = enemy->GetWorldPosition();
        const float radius = std::hypot(p.x - 5.0f, p.z + 3.0f);
        EXPECT_GE(radius, 15.0f - 1e-3f);
        EXPECT_LE(radius, 18.0f + 1e-3f);
        EXPECT_FLOAT_EQ(p.y, 1.0f);
        ASSERT_NE(enemy->GetAttacker(), nullptr);
        EXPECT_EQ(enemy->GetAttacker()->GetTarget(), static_cast<Transformation*>(player));
    }
    EXPECT_EQ(minimap.GetEnemies().size(), 4u);
    for (GameObject* enemy : minimap.GetEnemies())
        EXPECT_NE(std::find(made.begin(), made.end(), enemy), made.end());
    // The enemies leave the minimap when they go: all of them go while it still exists.
    FlushFrameEnd();
    for (GameObject* object : manager->GetObjects())
        if (dynamic_cast<EnemyBase*>(object))
            object->Destroy();
    owner->Destroy();
    FlushFrameEnd();
    FlushFrameEnd();
    EXPECT_TRUE(minimap.GetEnemies().empty());
    Configuration::SetFloat("Enemy.RangePercentage", 0.1f);
}
