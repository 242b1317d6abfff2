#pragma once
// The application brought up for scene tests (hidden window, device, scheduler, frame worker), and
// helpers for pending objects and the shared constant buffers. The shared start-up and
// RemoveFromRenderableLists come with TestApplication.h.
#include <d3d11.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/TestApplication.h"

class GameObjectManager;
class RenderPass;
class RenderPassManager;

// Once per test process: window of the given size, device and the application's managers.
// False (with a test failure) when the device does not come up.
bool StartSceneTestApplication(int width, int height);
// What the frame worker does with pending objects at frame end, without Start (manager not started).
void JoinPendingObjects(GameObjectManager& manager);
// The constant-buffer slots of the shared container "GOBuf" for one stage flag.
std::vector<ID3D11Buffer**> SharedContainerStageBuffers(uint32_t stageFlag);
// Resizes the application window and lets its size callbacks run.
void ResizeTestWindow(int width, int height);
// The application's scheduler; when a bare test start made none, one of the test's own kept in own.
RenderPassManager* SceneScheduler(std::unique_ptr<RenderPassManager>& own);
// A pass of the given name made by the scheduler that draws with the scene tests' cube shaders
// (tests/data/scene/SceneCube.hlsl, compiled at run time); null when the scheduler refuses it.
RenderPass* CreateSceneCubePass(RenderPassManager& passes, const std::wstring& name);
