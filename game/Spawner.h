#pragma once
// Spawns enemies in waves on a ring around its owner (the player), on the fixed time step: a number
// of start waves at the first step of a round, then one wave per interval, the interval shortened
// after every few waves while it is above half a second. A wave places up to a configured number of
// enemies one unit above the terrain, never two of one wave closer than 1.0, and never takes the
// live-enemy count above the configured maximum.
#include "scene/Component.h"

#include <cstdint>
#include <vector>

class EnemyBase;
class GameObject;
class Minimap;

class Spawner : public Component<GameObject>
{
public:
    // Interval at or below which the decreases stop, seconds.
    static constexpr float kShortestDecreasingInterval = 0.5f;
    // Least distance between two enemies of one wave, and the placement attempts per enemy.
    static constexpr float kMinimumSpacing = 1.0f;
    static constexpr int kPlacementTries = 10;

    // Every enemy it makes is shown on the minimap, when it has one.
    explicit Spawner(ComponentOwner<GameObject>* owner, Minimap* minimap = nullptr);
    ~Spawner() override = default;

    // Resets the spawner for a new round and reads the spawn settings again.
    void LoadSettings();
    void FixedUpdate() override;
    void Reset() override {}

    // Returns the number of enemies created.
    int SpawnWave();
    // Picks list[index] on the ring; false after ten rejected tries.
    bool ChooseSpawnPosition(int index, std::vector<DirectX::XMFLOAT3>& list);

    float GetInterval() const { return interval; }
    float GetTimer() const { return timer; }
    int GetWaveCount() const { return waveCount; }
    bool IsStarted() const { return started; }
    int GetMaximumEnemies() const { return maximumEnemies; }

protected:
    // Creates one enemy at the position and returns it.
    virtual EnemyBase* SpawnEnemy(const DirectX::XMFLOAT3& position) = 0;
    // Puts a new enemy at its spawn position; the enemy (null stays null).
    static EnemyBase* PlaceAt(EnemyBase* enemy, const DirectX::XMFLOAT3& position);

private:
    bool started = false;
    float initialInterval = 15.0f;
    int enemiesPerWave = 1;
    float minimumRadius = 15.0f;
    float maximumRadius = 18.0f;
    int wavesPerDecrease = 6;
    float intervalFactor = 0.9f;
    float interval = 15.0f;
    float timer = 0.0f;
    int waveCount = 0;
    int maximumEnemies = 15;
    Minimap* minimap = nullptr;
};
