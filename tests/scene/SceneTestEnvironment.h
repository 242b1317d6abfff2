#pragma once
// The application brought up for scene tests (hidden window, device, scheduler, frame worker), and
// helpers for the renderable lists and for reading GPU buffers back.
#include <d3d11.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

class D3DClass;
class GameObjectManager;
class Renderable;

// Once per test process: window of the given size, device and the application's managers.
// False (with a test failure) when the device does not come up.
bool StartSceneTestApplication(int width, int height);
// What the frame worker does with pending objects at frame end, without Start (manager not started).
void JoinPendingObjects(GameObjectManager& manager);
// Takes renderables that a test deletes itself (or that live on its stack) off the process-wide lists.
void RemoveFromRenderableLists(std::initializer_list<const Renderable*> renderables);
// The bytes of a buffer, copied through a staging buffer.
std::vector<uint8_t> ReadBufferBytes(D3DClass& device, ID3D11Buffer* buffer);
// The constant-buffer slots of the shared container "GOBuf" for one stage flag.
std::vector<ID3D11Buffer**> SharedContainerStageBuffers(uint32_t stageFlag);
// Resizes the application window and lets its size callbacks run.
void ResizeTestWindow(int width, int height);
