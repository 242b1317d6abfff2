#pragma once
// A spawner of melee enemies only, all targeting the player; the game itself spawns through
// EnemySpawner and makes none of these.
#include "game/Spawner.h"

class Player;

class MeleeEnemySpawner : public Spawner
{
public:
    // Every enemy it makes is shown on the minimap (when there is one).
    MeleeEnemySpawner(ComponentOwner<GameObject>* owner, Player* target, Minimap* minimap);

protected:
    EnemyBase* SpawnEnemy(const DirectX::XMFLOAT3& position) override;

private:
    Player* target = nullptr;
};
