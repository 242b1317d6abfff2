#pragma once
// The game's one scene: builds the world (floor with its reflection, the player with its HUD and
// components, the minimap link and the enemy spawner) and owns the round state that every game
// rule reads. Reached through the application's current scene, cast to GameScene.

#include "core/BaseScene.h"

#include <cstdint>

class GUILayer;
class Minimap;
class Player;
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

    // A name needs more than this many characters to start a round.
    static constexpr size_t kShortestRejectedNameLength = 2;

    // The first-person camera at the origin, the HUD layer on it and the (empty) minimap. The
    // application's window and device must exist.
    GameScene();
    // Deletes the minimap; the camera goes with the base.
    ~GameScene() override;

    // Scene-load thread: the world's objects go into the manager's pending list.
    void Load(GameObjectManager* manager) override;
    // Every round start and restart, after time and objects were reset: the time scale is 0 in
    // every state but playing; a playing round reloads the spawner, clears the request flags and
    // rings the bell; name entry shows the name prompt.
    void Reset() override;
    // The title image "TaverlinZorvat.png".
    Texture* GetSplashTexture() override;

    // The player with its enemy spawner, standing at half the player height, on the HUD layer and
    // the minimap; it becomes the scene's player. Load makes the one player of the game; the settings
    // tests make another after taking the first apart.
    Player* CreatePlayer(GameObjectManager* manager);

    // The one input that advances the rounds (Enter key-up, the pad's Start release).
    void OnEnterPressed();

    int32_t GetState() const { return state; }
    // Stores the state and restarts the round.
    void SetState(int32_t newState);
    // Writes the state field only (the round rules do their own restarts); logs the change.
    void ChangeState(int32_t newState);

    GUILayer* GetHUDLayer() const { return hudLayer; }
    Player* GetPlayer() const { return player; }
    Minimap* GetMinimap() const { return minimap; }
    // The planar reflection of the floor, made by Load; the renderer owns it.
    ReflectionObject* GetReflection() const { return reflection; }

    // The current scene as a GameScene, or null when there is none or it is another kind.
    static GameScene* GetCurrent();
    // The state's name as the log shows it.
    static const char* StateName(int32_t state);
    // "Camera.PlayerHeight", read by the scene and the player: a height of 0 or less is refused for 2.
    static float PlayerHeight();

private:
    // The camera's post-processes, in the order their passes run: motion blur, lens flares, HDR.
    void AddPostProcessing();

    int32_t state = kStateNameEntry;
    GUILayer* hudLayer = nullptr;
    Player* player = nullptr;
    Minimap* minimap = nullptr;
    ReflectionObject* reflection = nullptr;
};

// Creates the game scene, hands it to the application and starts loading it.
void CreateGameScene();
