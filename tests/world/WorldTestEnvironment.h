#pragma once
// The application brought up for world-rendering tests: the game's own configuration (with a small
// hidden window and the folders of this build's game folder), device, scheduler and managers.

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/math/XMath.h"

class Camera;
class D3DClass;
class Renderable;
class Texture;

// Once per test process; false (with a test failure) when the application does not come up.
bool StartWorldTestApplication();
// The compiled shaders and the textures of the build's game folder.
std::wstring GameShaderFolder();
std::wstring GameTextureFolder();
// Takes renderables that a test owns itself off the process-wide renderable lists.
void ForgetRenderables(std::initializer_list<const Renderable*> renderables);
// Texels of an RGBA16F texture (the camera's eye target and textures made like it), as floats.
std::vector<DirectX::XMFLOAT4> ReadHalf4(D3DClass& device, const Texture& texture);
// Pixel (column, row) of a world point seen by the camera.
DirectX::XMINT2 PixelOf(const Camera& camera, DirectX::XMFLOAT3 point);
