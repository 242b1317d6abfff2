#pragma once
// The HUD's radar of the enemies around the player. The scene makes it empty; the map and its dots
// are built when it learns the player and the HUD layer.

class GUILayer;
class Player;

class Minimap
{
public:
    Minimap() = default;
    virtual ~Minimap() = default;

    void SetPlayer(GUILayer* hudLayer, Player* newPlayer)
    {
        layer = hudLayer;
        player = newPlayer;
    }
    Player* GetPlayer() const { return player; }

private:
    Player* player = nullptr;
    GUILayer* layer = nullptr;
};
