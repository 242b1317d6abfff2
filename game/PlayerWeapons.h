#pragma once
// The player's skills: sword, shurikens, whirl and dash with their costs, cooldowns and bindings.
// The skills arrive with the attack objects; until then the component only holds its links.

#include "scene/Component.h"

class GameObject;
class Player;
class PlayerInterface;

class PlayerWeapons : public Component<GameObject>
{
public:
    PlayerWeapons(ComponentOwner<GameObject>* owner, Player* player, PlayerInterface* playerInterface,
                  GameObject* katana);

private:
    Player* player = nullptr;
    PlayerInterface* playerInterface = nullptr;
    GameObject* katana = nullptr;
};
