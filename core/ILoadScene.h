#pragma once
// Builds a scene's content into the game-object manager; runs once, on the scene-load thread.

class GameObjectManager;

class ILoadScene
{
public:
    virtual void Load(GameObjectManager* manager) = 0;

protected:
    ~ILoadScene() = default;
};
