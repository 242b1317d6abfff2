#pragma once
// The spawner the game uses: each enemy is ranged with the probability "Enemy.RangePercentage",
// else melee; both target the player.
#include "game/Spawner.h"

class Player;

class EnemySpawner : public Spawner
{
public:
    // Every enemy it makes is shown on the minimap (when there is one).
    EnemySpawner(ComponentOwner<GameObject>* owner, Player* target, Minimap* minimap);

    float GetRangePercentage() const { return rangePercentage; }

protected:
    EnemyBase* SpawnEnemy(const DirectX::XMFLOAT3& position) override;

private:
    Player* target = nullptr;
    float rangePercentage = 0.1f;
};
