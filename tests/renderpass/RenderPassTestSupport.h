#pragma once
// Shared set-up of the render-pass tests: the application's device wrapper brought up on a hidden
// window, the shader folders, and small helpers to build targets and read them back.

#include <d3d11_1.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/RenderPassInit.h"
#include "platform/math/XMath.h"
#include "tests/support/TestSupport.h"

class D3DClass;
class RenderPassManager;
class Texture;

// The application's D3DClass, initialised once per process on a hidden window of 64 x 64 pixels;
// null (and a test failure) when the device cannot be made.
D3DClass* RenderPassTestDevice();

// Folders of the compiled test shaders and the test HLSL sources (the engine's compiled shaders
// are GameShaderFolder()).
std::wstring TestShaderFolder();
std::wstring TestSourceFolder();
// Points "Pathes.ShaderCompiled" and "Pathes.ShaderHLSL" at the given folders.
void UseShaderFolders(const std::wstring& compiled, const std::wstring& source);

// A colour target (R8G8B8A8, render target and shader resource) stored in the texture manager.
Texture* MakeColourTarget(const std::wstring& name, UINT width, UINT height);
// A float texture (R32G32B32A32) with unordered access and a shader-resource view.
Texture* MakeFloatTexture(const std::wstring& name, UINT width, UINT height, const float* initial = nullptr);

// Texels of a texture record made by the two above, row by row.
std::vector<uint32_t> ReadRgba(D3DClass& device, const Texture& texture);
std::vector<DirectX::XMFLOAT4> ReadFloat4(D3DClass& device, const Texture& texture);

// A scheduler of its own on the test device, from the pass blocks of the configuration file, with
// the engine's compiled shaders, the test sources and the default object shaders; null when the
// device is missing.
std::unique_ptr<RenderPassManager> MakeManager(const std::wstring& folder, const std::wstring& rootFile);
// The same from the game's own pass blocks (Config/renderpasses.cfg).
std::unique_ptr<RenderPassManager> MakeEngineManager();

// A pass description with a vertex and a pixel shader file (compiled unless told otherwise).
RenderPassInit DescribePass(const std::wstring& name, const std::wstring& vertexShader,
                            const std::wstring& pixelShader);

// Writes "GOMatrixBuffer" with the given view-projection (transposed) and camera position.
void WriteViewProjection(D3DClass& device, DirectX::FXMMATRIX viewProjection, const DirectX::XMFLOAT3& eye);
