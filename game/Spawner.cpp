/*
 * Drives wave spawning from FixedUpdate. LoadSettings must run before a round, since it resets the
 * timer, the wave counter and the start flag and reads every spawn setting. For each enemy, a wave
 * asks ChooseSpawnPosition for a ring position and stores it in a per-wave list, so later enemies
 * keep their spacing from earlier ones. The subclass's SpawnEnemy then creates the enemy.
 */
#include "game/Spawner.h"

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/MyTime.h"
#include "core/Random.h"
#include "game/EnemyBase.h"
#include "game/GameSettings.h"
#include "scene/GameObject.h"
#include "scene/GameObjectManager.h"
#include "world/ITerrain.h"

using namespace DirectX;

namespace
{
// The direction turns by a tenth of a circle after each rejected position.
constexpr float kRejectionTurnRadians = 0.6283185f;
}   // namespace

Spawner::Spawner(ComponentOwner<GameObject>* owner, Minimap* minimap) : Component<GameObject>(owner), minimap(minimap)
{
}

EnemyBase* Spawner::PlaceAt(EnemyBase* enemy, const XMFLOAT3& position)
{
    if (enemy)
    {
        enemy->SetPosition(position);
        enemy->MarkMatricesDirty();
    }
    return enemy;
}

void Spawner::LoadSettings()
{
    started = false;
    // An interval of 0 or less would also bring a wave at every fixed step.
    initialInterval = GameSettings::Positive("Enemy.InitialSpawnInterval", 15.0f);
    timer = 0.0f;
    waveCount = 0;
    interval = initialInterval;
    minimumRadius = GameSettings::Number("Enemy.MinSpawnRadius", 15.0f);
    maximumRadius = GameSettings::Number("Enemy.MaxSpawnRadius", 18.0f);
    // A cut of 1 or more would bring the interval to 0 or below: a wave at every fixed step.
    intervalFactor = 1.0f - GameSettings::ShareBelowOne("Enemy.SpawnIntervalDecrease", 0.1f);
    enemiesPerWave = Configuration::GetInt("Enemy.NumEnemiesPerSpawn", 1);
    wavesPerDecrease = Configuration::GetInt("Enemy.SpawnCountUntilSpawnIntervalDecrease", 6);
    maximumEnemies = Configuration::GetInt("Enemy.MaxEnemies", 15);
}

void Spawner::FixedUpdate()
{
    if (!started)
    {
        // The start waves run once, on the first fixed step after LoadSettings, and do not add to
        // waveCount.
        const int startWaves = Configuration::GetInt("Enemy.StartEnemies", 0);
        for (int i = 0; i < startWaves; ++i)
            SpawnWave();
        started = true;
    }
    // The current fixed step shrinks with the time scale, so spawning slows down with the game.
    timer += MyTime::Instance()->fixedDeltaTime;
    if (timer < interval)
        return;
    // Subtracting the interval instead of zeroing keeps the leftover time, so wave spacing does
    // not drift with the step size.
    timer -= interval;
    SpawnWave();
    ++waveCount;
    // With the defaults (6 waves per decrease, factor 0.9), the interval drops from 15 to 13.5 on
    // the seventh wave, because the counter must exceed the setting; the count then starts again.
    if (waveCount > wavesPerDecrease && interval > kShortestDecreasingInterval)
    {
        interval *= intervalFactor;
        waveCount = 0;
    }
}

int Spawner::SpawnWave()
{
    if (enemiesPerWave <= 0)
        return 0;
    std::vector<XMFLOAT3> positions(static_cast<size_t>(enemiesPerWave));
    int i = 0;
    // The count is tested before every enemy and rises in every enemy's constructor.
    while (EnemyBase::GetLiveCount() < maximumEnemies)
    {
        // A position that cannot be placed ends the wave early, and the return value counts only
        // the enemies actually made.
        if (!ChooseSpawnPosition(i, positions))
            break;
        EnemyBase* enemy = SpawnEnemy(positions[static_cast<size_t>(i)]);
        if (enemy && minimap)
            enemy->SetMinimap(minimap);
        ++i;
        if (i >= enemiesPerWave)
            break;
    }
    return i;
}

bool Spawner::ChooseSpawnPosition(int index, std::vector<XMFLOAT3>& list)
{
    GameObject* owner = GetOwner();
    XMFLOAT3 base(0.0f, 0.0f, 0.0f);
    if (owner)
    {
        base = owner->GetWorldPosition();
        base.y = 0.0f;
    }
    // Example: with radii 15 and 18 and a random value of 0.5, the enemy stands 16.5 units from
    // the owner, measured flat because the base's y was set to 0.
    const float radius = minimumRadius + Random::NextFloat("General") * (maximumRadius - minimumRadius);
    const float angle = Random::NextFloat("General") * XM_2PI;
    XMVECTOR direction = XMVector3Rotate(XMVectorSet(1.0f, 0.0f, 0.0f, 0.0f),
                                         XMQuaternionRotationRollPitchYaw(0.0f, angle, 0.0f));
    const XMVECTOR turn = XMQuaternionRotationRollPitchYaw(0.0f, kRejectionTurnRadians, 0.0f);

    GameObjectManager* manager = Application::GetGameObjectManager();
    ITerrain* terrain = manager ? manager->GetTerrain() : nullptr;
    for (int attempt = 0; attempt < kPlacementTries; ++attempt)
    {
        XMFLOAT3 p;
        XMStoreFloat3(&p, XMVectorAdd(XMLoadFloat3(&base), XMVectorScale(direction, radius)));
        // The height is sampled at the candidate's x and z; without a terrain the enemy stands at
        // 1.0.
        p.y += (terrain ? terrain->GetHeight(p.x, p.z) : 0.0f) + 1.0f;

        bool free = true;
        // Only entries below index are checked, since those are the ones already chosen in this
        // wave.
        for (int j = 0; j < index && free; ++j)
        {
            const XMVECTOR d = XMVectorSubtract(XMLoadFloat3(&p), XMLoadFloat3(&list[static_cast<size_t>(j)]));
            free = XMVectorGetX(XMVector3Length(d)) >= kMinimumSpacing;
        }
        if (free)
        {
            list[static_cast<size_t>(index)] = p;
            return true;
        }
        // Each rejection turns the direction by 36 degrees at the same radius, so the ten tries
        // cover ten evenly spaced spots on one ring.
        direction = XMVector3Rotate(direction, turn);
    }
    return false;
}
