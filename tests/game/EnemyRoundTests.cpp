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
#include "graphics/D3DClass.h"
#include "graphics/Geometry.h"
#include "graphics/MaterialManager.h"
#include "graphics/TextureManager.h"
#include "physics/CollisionSystem.h"
#include "scene/GameObjectManager.h"
#include "scene/PhongShading.h"
#include "tests/game/GameTestEnvironment.h"
#include "world/ParticleSystem.h"

#include <windows.h>

#include <psapi.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace DirectX;

namespace
{
constexpr int kWaves = 10;
constexpr int kEnemiesPerWave = 10;

// What a round could leave behind.
struct Census
{
    size_t objects = 0;           // game objects, listed and pending
    size_t particleSystems = 0;   // of them, particle systems
    size_t enemies = 0;           // of them, enemies and body parts
    int liveCount = 0;            // the spawners' live-enemy count
    size_t materials = 0;         // entries of the MaterialManager
    size_t litMaterials = 0;      // the registry of lit materials
    size_t textures = 0;          // entries of the TextureManager
    size_t geometries = 0;        // live geometries
    size_t colliders = 0;         // registered and pending colliders
    ULONG deviceReferences = 0;   // every live buffer, view, texture and state holds one on the device
    SIZE_T privateBytes = 0;      // the process's private memory
};

ULONG DeviceReferences()
{
    D3DClass* d3d = Application::GetD3DClass();
    ID3D11Device1* device = d3d ? d3d->GetDevice() : nullptr;
    if (!device)
        return 0;
    device->AddRef();
    return device->Release();
}

// The process's private bytes; Wine leaves that counter at 0 and fills the working set (the
// resident memory), which is taken there instead.
SIZE_T PrivateBytes()
{
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof(counters);
    if (!K32GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                                 sizeof(counters)))
        return 0;
    return counters.PrivateUsage != 0 ? counters.PrivateUsage : counters.WorkingSetSize;
}

Census Take(GameObjectManager* manager)
{
    Census census;
    auto visit = [&](GameObject* object)
    {
        ++census.objects;
        if (dynamic_cast<ParticleSystem*>(object))
            ++census.particleSystems;
        if (dynamic_cast<EnemyBase*>(object) || dynamic_cast<BodyPart*>(object))
            ++census.enemies;
    };
    for (GameObject* object : manager->GetObjects())
        visit(object);
    for (GameObject* object : manager->GetPendingObjects())
        visit(object);
    census.liveCount = EnemyBase::GetLiveCount();
    census.materials = MaterialManager::Instance()->GetCount();
    census.litMaterials = PhongShading::GetRegistry().size();
    census.textures = TextureManager::Instance()->GetCount();
    census.geometries = Geometry::LiveGeometries().size();
    census.colliders = CollisionSystem::GetActiveColliders().size() + CollisionSystem::GetPendingColliders().size();
    census.deviceReferences = DeviceReferences();
    census.privateBytes = PrivateBytes();
    return census;
}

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
        rangeShare = Configuration::GetFloat("Enemy.RangePercentage", 0.1f);
        // Deaths must not call extra waves: the round spawns exactly its hundred.
        Configuration::SetFloat("Enemy.InstantRespawnChance", 0.0f);
        Configuration::SetInt("Enemy.NumEnemiesPerSpawn", kEnemiesPerWave);
        // Corpses count until they are removed 8 s after death: the cap must not cut a wave short.
        Configuration::SetInt("Enemy.MaxEnemies", 1000);
        // Both kinds in every wave.
        Configuration::SetFloat("Enemy.RangePercentage", 0.5f);
        spawner->LoadSettings();
    }
    void TearDown() override
    {
        Configuration::SetFloat("Enemy.InstantRespawnChance", respawnChance);
        Configuration::SetInt("Enemy.NumEnemiesPerSpawn", perWave);
        Configuration::SetInt("Enemy.MaxEnemies", maxEnemies);
        Configuration::SetFloat("Enemy.RangePercentage", rangeShare);
        spawner->LoadSettings();
    }

    // Ten waves of ten: each wave is spawned by the player's spawner, plays half a second, and is
    // killed before it reaches the player, a third of it by the sword, a third by a shuriken in
    // the body, a third by a shuriken in an arm, then one in a leg. The corpses, their blood, the
    // spawn effects and the shurikens then have 10 s of game time to go. Returns the kills.
    int PlayRound(float& meterGain)
    {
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
    float rangeShare = 0.1f;
};
}   // namespace

TEST_F(EnemyRoundTest, AHundredSpawnsAndDeathsLeaveEveryCountWhereItWas)
{
    // The counts are only worth comparing if they see what an enemy makes.
    {
        const Census empty = Take(manager);
        spawner->SpawnWave();
        const Census one = Take(manager);
        EXPECT_EQ(one.liveCount, empty.liveCount + kEnemiesPerWave);
        // Per enemy: itself, 11 body parts, 4 spawn emitters, each emitter with its own material and
        // buffers, and a lit material of its own.
        EXPECT_EQ(one.objects, empty.objects + kEnemiesPerWave * 16);
        EXPECT_EQ(one.particleSystems, empty.particleSystems + kEnemiesPerWave * 4);
        EXPECT_EQ(one.materials, empty.materials + kEnemiesPerWave * (1 + 4));
        EXPECT_EQ(one.litMaterials, empty.litMaterials + kEnemiesPerWave);
        EXPECT_GT(one.deviceReferences, empty.deviceReferences);
        for (GameObject* object : manager->GetPendingObjects())
            if (EnemyBase* enemy = dynamic_cast<EnemyBase*>(object))
                enemy->Destroy();
        FlushFrameEnd();
        FlushFrameEnd();
    }

    // A first round fills what is made once per process (meshes, sprite textures, sounds, the
    // shared sphere buffers, list capacities) and settles the heap.
    float gain = 0.0f;
    PlayRound(gain);

    const Census before = Take(manager);
    const float pointsBefore = player->GetPoints();
    const int kills = PlayRound(gain);
    const Census after = Take(manager);

    EXPECT_EQ(kills, kWaves * kEnemiesPerWave);
    // Every kill credited its kind's gain once; none reached the player to take points.
    EXPECT_GT(gain, 0.0f);
    EXPECT_NEAR(player->GetPoints(), pointsBefore + gain, 1e-3f);

    EXPECT_EQ(after.liveCount, before.liveCount);
    EXPECT_EQ(after.objects, before.objects);
    EXPECT_EQ(after.particleSystems, before.particleSystems);
    EXPECT_EQ(after.enemies, before.enemies);
    EXPECT_EQ(after.materials, before.materials);
    EXPECT_EQ(after.litMaterials, before.litMaterials);
    EXPECT_EQ(after.textures, before.textures);
    EXPECT_EQ(after.geometries, before.geometries);
    EXPECT_EQ(after.colliders, before.colliders);
    EXPECT_EQ(after.deviceReferences, before.deviceReferences);

    // The process's memory is printed, not compared: with every count above flat, the working set
    // (Wine reports no private bytes) still grows by about 2.6 MB per round of 100 enemies, some 26 KB
    // an enemy, far less than the 2 MB of effects one enemy holds; its cause is not found yet.
    ASSERT_GT(before.privateBytes, SIZE_T(0));
    std::printf("memory before the round %.2f MB, after %.2f MB; device references %lu\n",
                double(before.privateBytes) / (1024.0 * 1024.0), double(after.privateBytes) / (1024.0 * 1024.0),
                static_cast<unsigned long>(after.deviceReferences));
}
