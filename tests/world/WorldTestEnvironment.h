#pragma once
// The application brought up for world-rendering tests: the game's own configuration (with a small
// hidden window and the folders of this build's game folder), device, scheduler and managers.
// The shared start-up and RemoveFromRenderableLists come with TestApplication.h.

#include <functional>
#include <string>

#include "platform/math/XMath.h"
#include "tests/support/TestApplication.h"

class Camera;

// Once per test process; false (with a test failure) when the application does not come up. The
// adjustment, when given, runs after the configuration is loaded and before start-up.
bool StartWorldTestApplication(const std::function<void()>& adjust = nullptr);
// The textures of the source tree's game data.
std::wstring GameTextureFolder();
// Pixel (column, row) of a world point seen by the camera.
DirectX::XMINT2 PixelOf(const Camera& camera, DirectX::XMFLOAT3 point);
