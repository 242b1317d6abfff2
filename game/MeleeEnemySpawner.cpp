/*
 * Creates a melee enemy chasing the stored player through the game object manager and places it at
 * the requested position; without a manager it returns null.
 */
#include "game/MeleeEnemySpawner.h"

#include "core/Application.h"
#include "game/MeleeEnemy.h"
#include "scene/GameObjectManager.h"

MeleeEnemySpawner::MeleeEnemySpawner(ComponentOwner<GameObject>* owner, Player* target, Minimap* minimap)
    : Spawner(owner, minimap), target(target)
{
}

EnemyBase* MeleeEnemySpawner::SpawnEnemy(const DirectX::XMFLOAT3& position)
{
    GameObjectManager* manager = Application::GetGameObjectManager();
    return manager ? PlaceAt(manager->AddObject<MeleeEnemy>(target), position) : nullptr;
}
