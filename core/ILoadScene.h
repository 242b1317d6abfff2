#pragma once
// Builds a scene's content into the game-object manager.
class GameObjectManager;

class ILoadScene
{
public:
    virtual void Load(GameObjectManager* manager) = 0;

protected:
    ~ILoadScene() = default;
};
