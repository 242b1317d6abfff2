#include "game/EnemySpawner.h"

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/Random.h"
#include "game/MeleeEnemy.h"
#include "game/Minimap.h"
#include "game/Player.h"
#include "game/RangeEnemy.h"
#include "scene/GameObjectManager.h"

EnemySpawner::EnemySpawner(ComponentOwner<GameObject>* owner, Player* target, Minimap* minimap)
    : Spawner(owner), target(target), minimap(minimap)
{
    rangePercentage = Configuration::GetFloat("Enemy.RangePercentage", 0.1f);
}

EnemyBase* EnemySpawner::SpawnEnemy(const DirectX::XMFLOAT3& position)
{
    GameObjectManager* manager = Application::GetGameObjectManager();
    if (!manager)
        return nullptr;
    const float r = Random::NextFloat("General");
    EnemyBase* enemy = r < rangePercentage ? static_cast<EnemyBase*>(manager->AddObject<RangeEnemy>(target))
                                           : static_cast<EnemyBase*>(manager->AddObject<MeleeEnemy>(target));
    enemy->SetPosition(position);
    enemy->MarkMatricesDirty();
    if (minimap)
        enemy->SetMinimap(minimap);
    return enemy;
}
