#include "game/PlayerWeapons.h"

PlayerWeapons::PlayerWeapons(ComponentOwner<GameObject>* owner, Player* player, PlayerInterface* playerInterface,
                             GameObject* katana)
    : Component<GameObject>(owner), player(player), playerInterface(playerInterface), katana(katana)
{
}
