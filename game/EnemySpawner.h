#pragma once
// Spawns the waves of enemies around the player. The waves arrive with the enemies; until then
// the component only holds the minimap it hands to them.

#include "scene/Component.h"

class GameObject;
class Minimap;

class EnemySpawner : public Component<GameObject>
{
public:
    EnemySpawner(ComponentOwner<GameObject>* owner, Minimap* minimap);

    // Reads the spawn settings again; every round starts from them.
    void LoadSettings() {}

private:
    Minimap* minimap = nullptr;
};
