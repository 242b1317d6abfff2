#pragma once
// The whole application with the game scene loaded, once per test process, and a clock the tests
// drive by hand: every Step advances the engine clock by an exact number of seconds and runs one
// update of the input manager and the game objects, as the main loop does.

#include "platform/math/XMath.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

class GameObjectManager;
class GameScene;
class ScoringSystem;
class InputManager;
class Player;

// 1/32 s: a frame time that binary floating point holds exactly, so that frames add up to exact
// times (a drain, a cooldown, a flight).
constexpr double kExactFrame = 0.03125;

// Loads the shipped configuration (window 1600 x 900, game data from the source tree), brings the
// application up and loads the game scene. Null (with a test failure) when anything fails.
GameScene* StartGameScene();
GameObjectManager* TestManager();

// Puts the scene into the state through a round restart, with the clock at a fresh reading.
void EnterState(int state);
// One frame of `seconds` of real time: clock, input and the objects' updates.
void Step(double seconds);
// Frames of `frame` seconds until `seconds` have passed.
void StepFor(double seconds, double frame);

// The full frame of the main loop for the combat tests, with a fixed frame time: the objects'
// update, the collider merge, the fixed steps with the collision step, pre-render and the frame
// worker's end-of-frame work (deletions of destroyed objects, starts of new ones). The scaled delta
// and the fixed step follow the time scale. The first call loads the scene (StartGameScene) and
// quiets the player's enemy spawner (no start waves, no interval waves).
GameObjectManager* GameTestManager();
void RunGameFrames(int frames, float dt);
// The same frames with the engine clock itself moved on by dt (elapsed time, scaled and unscaled
// deltas as the clock computes them) and the input manager updated, as in the running game: the
// countdown, the round's end delay and the state changes they bring all happen.
void PlayGameFrames(int frames, double dt);
// Frames of 10 ms until the scoring has no request in flight (bounded), then one more: the end
// screen has taken the answer.
void StepUntilScoringIdle(ScoringSystem* scoring);
// Sets the time scale as the game does (the fixed step follows it).
void SetGameTimeScale(float scale);
// One empty frame: the frame-end work of the last frame is done.
void FlushFrameEnd();
// Takes the scene's player apart (its objects, its menu layer and the elements it left on the HUD
// layer; the camera and the minimap stay with the scene) and makes a new one as the scene's load
// does, so that every setting the player, its components and its attack objects read when they are
// made is read again. The new player is started. No enemy may be left: they aim at the player.
Player* RebuildPlayer();

// The player's shurikens in flight: projectiles tagged "playerprojectile", started or waiting to
// start, not destroyed.
int CountPlayerShurikens();
// Empties the player's meter and fills it to the value.
void SetMeter(Player* player, float value);
// Presses and releases each key as the window delivers it to the input manager, with no update in
// between: virtual-key codes, so letters in upper case, '\b' Backspace and '\r' Enter.
void TypeKeys(const std::string& keys);

// A test on the loaded game scene (GameTestManager): the object manager, the scene, its player and
// the input manager, each checked, and configuration values set for the test that go back to the
// shipped ones after it.
class GameSceneTest : public ::testing::Test
{
protected:
    void SetUp() override;
    // Puts the shipped values back (RestoreSettings).
    void TearDown() override;

    // Sets a key for this test; false (and nothing set) when the key is not in the configuration.
    bool SetFloat(const std::string& key, float value);
    bool SetInt(const std::string& key, int value);
    // The values of every key set since the last call, as they were before.
    void RestoreSettings();

    GameObjectManager* manager = nullptr;
    GameScene* scene = nullptr;
    Player* player = nullptr;
    InputManager* input = nullptr;

private:
    std::vector<std::pair<std::string, float>> savedFloats;
    std::vector<std::pair<std::string, int>> savedInts;
};
