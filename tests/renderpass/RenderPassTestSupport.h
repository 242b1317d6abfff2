#pragma once
// Shared set-up of the render-pass tests: the application's device wrapper brought up on a hidden
// window, the shader folders, and small helpers to build targets and read them back.

#include <d3d11_1.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/RenderPassInit.h"
#include "platform/math/XMath.h"

class D3DClass;
class Texture;

// The application's D3DClass, initialised once per process on a hidden window of 64 x 64 pixels;
// null (and a test failure) when the device cannot be made.
D3DClass* RenderPassTestDevice();

// Folders of the compiled engine shaders, the compiled test shaders and the test HLSL sources.
std::wstring EngineShaderFolder();
std::wstring TestShaderFolder();
std::wstring TestSourceFolder();
// Points "Pathes.ShaderCompiled" and "Pathes.ShaderHLSL" at the given folders.
void UseShaderFolders(const std::wstring& compiled, const std::wstring& source);

// A colour target (R8G8B8A8, render target and shader resource) stored in the texture manager.
Texture* MakeColourTarget(const std::wstring& name, UINT width, UINT height);
// A float texture (R32G32B32A32) with unordered access and a shader-resource view.
Texture* MakeFloatTexture(const std::wstring& name, UINT width, UINT height, const float* initial = nullptr);

std::vector<uint32_t> ReadRgba(D3DClass& device, const Texture& texture);
std::vector<DirectX::XMFLOAT4> ReadFloat4(D3DClass& device, const Texture& texture);
// Texels of a half-float RGBA texture (R16G16B16A16_FLOAT), as floats.
std::vector<DirectX::XMFLOAT4> ReadHalf4(D3DClass& device, const Texture& texture);

// A pass description with a vertex and a pixel shader file (compiled unless told otherwise).
RenderPassInit DescribePass(const std::wstring& name, const std::wstring& vertexShader,
                            const std::wstring& pixelShader);

// Writes "GOMatrixBuffer" with the given view-projection (transposed) and camera position.
void WriteViewProjection(D3DClass& device, DirectX::FXMMATRIX viewProjection, const DirectX::XMFLOAT3& eye);
