#pragma once
// The application of the physics test processes (window, device, managers), brought up once
// before the first test, and an empty scene loaded on demand for tests that need the
// game-object manager.
#include <cstdint>

class GameObjectManager;

// The appearance key of the test processes (the game's default, K).
constexpr int32_t kShowHideKeyForTests = 20;

// Whether the application came up with its device.
bool PhysicsApplicationReady();
// Loads an empty scene once per process and waits for its load; the application's manager, or
// null when the application or the load failed.
GameObjectManager* LoadEmptyScene();
