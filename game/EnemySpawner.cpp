/*
 * Makes one enemy for the base Spawner at a given position. A draw from the "General" stream
 * against the configured share picks ranged or melee, and the new object goes through PlaceAt.
 */
#include "game/EnemySpawner.h"

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/Random.h"
#include "game/GameSettings.h"
#include "game/MeleeEnemy.h"
#include "game/Player.h"
#include "game/RangeEnemy.h"
#include "scene/GameObjectManager.h"

EnemySpawner::EnemySpawner(ComponentOwner<GameObject>* owner, Player* target, Minimap* minimap)
    : Spawner(owner, minimap), target(target)
{
    // Only a number check applies here, so any finite share is kept. The enemy is ranged only when
    // the draw is below it: with 0.1, a draw of 0.05 gives ranged and 0.5 gives melee.
    rangePercentage = GameSettings::Number("Enemy.RangePercentage", 0.1f);
}

EnemyBase* EnemySpawner::SpawnEnemy(const DirectX::XMFLOAT3& position)
{
    GameObjectManager* manager = Application::GetGameObjectManager();
    // Without an object manager no enemy is made and the caller gets null.
    if (!manager)
        return nullptr;
    const float r = Random::NextFloat("General");
    if (r < rangePercentage)
        return PlaceAt(manager->AddObject<RangeEnemy>(target), position);
    return PlaceAt(manager->AddObject<MeleeEnemy>(target), position);
}
