#pragma once
// The game's one scene. For now it shows the title image as its splash and builds the empty world:
// the reflective floor under the first-person camera. The round states are kept here.

#include "core/BaseScene.h"

#include <cstdint>

class ReflectionObject;

class GameScene : public BaseScene
{
public:
    // Round states.
    static constexpr int32_t kStateNameEntry = 0;
    static constexpr int32_t kStatePlaying = 1;
    static constexpr int32_t kStateWon = 2;
    static constexpr int32_t kStateGameOver = 3;
    static constexpr int32_t kStateCountdown = 4;

    // Builds the first-person camera (the application's window and device must exist).
    GameScene();
    ~GameScene() override;

    // Scene-load thread: the world's objects go into the manager's pending list.
    void Load(GameObjectManager* manager) override;
    void Reset() override;
    // The title image "TaverlinZorvat.png".
    Texture* GetSplashTexture() override;

    int32_t GetState() const { return state; }
    // The planar reflection of the floor, made by Load; the renderer owns it.
    ReflectionObject* GetReflection() const { return reflection; }

private:
    int32_t state = kStateNameEntry;
    ReflectionObject* reflection = nullptr;
};

// Creates the game scene, hands it to the application and starts loading it.
void CreateGameScene();
