#include "game/EnemySpawner.h"

EnemySpawner::EnemySpawner(ComponentOwner<GameObject>* owner, Minimap* minimap)
    : Component<GameObject>(owner), minimap(minimap)
{
}
