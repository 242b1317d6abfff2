#pragma once
// The application of the game test processes, brought up once with the shipped configuration (its
// data folders pointed at the built game folder), an empty scene on a flat floor at height 0 with
// the game's meshes loaded, and a frame driver that runs the main loop's game steps with a fixed
// frame time: update, collider merge, fixed steps with the collision step, pre-render and the
// frame worker's end-of-frame work (deletions, starts).
#include <cstdint>

class GameObjectManager;
class TerrainFloor;

// The manager of the loaded scene, or null when the application or the load failed.
GameObjectManager* GameTestManager();
TerrainFloor* GameTestFloor();

// Runs frames of dt seconds (unscaled); the scaled delta and fixed step follow the time scale.
void RunGameFrames(int frames, float dt);
// Sets the time scale as the game does (the fixed step follows it).
void SetGameTimeScale(float scale);
// Runs frames until nothing is pending deletion: the frame-end work of the last frame is done.
void FlushFrameEnd();
