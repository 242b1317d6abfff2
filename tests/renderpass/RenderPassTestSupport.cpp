/*
 * Provides the shared fixtures of the render-pass tests. The process brings up the application's
 * D3DClass once, on a hidden 64 x 64 window, and a global gtest environment shuts the application
 * down at exit only when that attempt happened. The remaining helpers build on that device. They
 * point the shader configuration keys at compiled and source folders, create 2D textures and
 * register them with the texture manager, read their texels back, build RenderPassManager
 * instances from configuration files, fill in minimal pass descriptions and write the
 * view-projection constant buffer.
 */
#include "tests/renderpass/RenderPassTestSupport.h"
#include "platform/math/XMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/Debug.h"
#include "graphics/D3DClass.h"
#include "graphics/RenderPassManager.h"
#include "graphics/Texture.h"
#include "graphics/TextureManager.h"
#include "scene/Renderable.h"
#include "tests/support/GpuReadback.h"
#include "tests/support/TestSupport.h"

using namespace DirectX;

namespace
{
// Set on the first device request, so teardown touches the application only if some test started
// it.
bool g_applicationStarted = false;

// Brings the application's managers down before the process exits, so that no device, window or
// driver thread is still alive while the runtime unloads.
class ApplicationTeardown : public ::testing::Environment
{
public:
    void TearDown() override
    {
        if (g_applicationStarted)
            Application::ShutdownInstance();
    }
};

::testing::Environment* const kApplicationTeardown = ::testing::AddGlobalTestEnvironment(new ApplicationTeardown);
}   // namespace

D3DClass* RenderPassTestDevice()
{
    // The device and the attempt are cached, so a failed start is not retried and each later call
    // reports the same null.
    static D3DClass* device = nullptr;
    static bool tried = false;
    if (!tried)
    {
        tried = true;
        g_applicationStarted = true;
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        D3DClass* candidate = Application::GetD3DClass();
        HWND window = CreateTestWindow(64, 64);
        if (candidate && window)
        {
            candidate->Init(window, 64, 64, false);
            // The candidate is kept only when Init produced a device; a missing window or device
            // leaves the cached result null.
            if (candidate->GetDevice())
                device = candidate;
        }
    }
    // Every call on a missing device records a failure in the calling test, so each test that
    // needs the device fails, not only the first one.
    EXPECT_NE(device, nullptr) << "the device wrapper did not come up";
    return device;
}

std::wstring TestShaderFolder()
{
    return StringToWString(std::string(ENGINE_SOURCE_DIR) + "/out/build/testwork/renderpass/Shaders/");
}

std::wstring TestSourceFolder()
{
    return StringToWString(std::string(ENGINE_SOURCE_DIR) + "/tests/data/renderpass/hlsl/");
}

void UseShaderFolders(const std::wstring& compiled, const std::wstring& source)
{
    // These keys are global configuration state that outlives a test, so each test sets them
    // itself.
    Configuration::SetWString("Pathes.ShaderCompiled", compiled);
    Configuration::SetWString("Pathes.ShaderHLSL", source);
}

namespace
{
Texture* MakeTexture2D(const std::wstring& name, UINT width, UINT height, DXGI_FORMAT format, UINT bindFlags,
                       const void* initial, UINT rowPitch)
{
    D3DClass* device = RenderPassTestDevice();
    if (!device)
        return nullptr;
    const D3D11_TEXTURE2D_DESC desc = Texture2DDesc(width, height, format, bindFlags);
    // The initial data is passed only when given; the slice pitch is zero because these are 2D
    // textures.
    D3D11_SUBRESOURCE_DATA data{initial, rowPitch, 0};
    Texture record;
    record.name = name;
    record.description = desc;
    record.resource = device->CreateTexture2D(desc, initial ? &data : nullptr);
    if (!record.resource)
        return nullptr;
    // A shader-resource view is always made, while render-target and unordered-access views follow
    // the bind flags.
    record.shaderResourceView = device->CreateShaderResourceView(record.resource);
    record.hasShaderResourceView = true;
    if (bindFlags & D3D11_BIND_RENDER_TARGET)
    {
        record.renderTargetView = device->CreateRenderTargetView(record.resource);
        record.hasRenderTargetView = true;
    }
    if (bindFlags & D3D11_BIND_UNORDERED_ACCESS)
    {
        record.unorderedAccessView = device->CreateUnorderedAccessView(record.resource);
        record.hasUnorderedAccessView = true;
    }
    // The viewport covers the whole texture with the full 0 to 1 depth range.
    record.viewport = D3D11_VIEWPORT{0.0f, 0.0f, float(width), float(height), 0.0f, 1.0f};
    // The record is registered under its name, and the texture manager's pointer is returned; a
    // missing device or a failed creation gives null.
    return TextureManager::Instance()->Add(name, record);
}
}   // namespace

Texture* MakeColourTarget(const std::wstring& name, UINT width, UINT height)
{
    return MakeTexture2D(name, width, height, DXGI_FORMAT_R8G8B8A8_UNORM,
                         D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE, nullptr, 0);
}

Texture* MakeFloatTexture(const std::wstring& name, UINT width, UINT height, const float* initial)
{
    return MakeTexture2D(name, width, height, DXGI_FORMAT_R32G32B32A32_FLOAT,
                         D3D11_BIND_UNORDERED_ACCESS | D3D11_BIND_SHADER_RESOURCE, initial, width * 16);
}

std::vector<uint32_t> ReadRgba(D3DClass& device, const Texture& texture)
{
    // Each uint32_t holds one R8G8B8A8 texel; the texture must have a resource, so it should come
    // from MakeColourTarget.
    return ReadTexels(device, *texture.resource);
}

std::vector<XMFLOAT4> ReadFloat4(D3DClass& device, const Texture& texture)
{
    return ReadTexelsAs<XMFLOAT4>(device, *texture.resource);
}

std::unique_ptr<RenderPassManager> MakeManager(const std::wstring& folder, const std::wstring& rootFile)
{
    D3DClass* device = RenderPassTestDevice();
    if (!device)
        return nullptr;
    // The configuration is loaded first, and the shader folders and object shaders are set after
    // it, so these values win over whatever the loaded file holds for the same keys.
    Configuration::Load(folder, rootFile);
    UseShaderFolders(GameShaderFolder(), TestSourceFolder());
    Configuration::SetWString("Gameobjects.Render.vsPath", L"vsDefault");
    Configuration::SetWString("Gameobjects.Render.psPath", L"psDefault");
    return std::make_unique<RenderPassManager>(device);
}

std::unique_ptr<RenderPassManager> MakeEngineManager()
{
    return MakeManager(StringToWString(std::string(ENGINE_SOURCE_DIR) + "/Config/"), L"renderpasses.cfg");
}

RenderPassInit DescribePass(const std::wstring& name, const std::wstring& vertexShader, const std::wstring& pixelShader)
{
    RenderPassInit description;
    description.UniqueName = name;
    // Only the vertex and pixel bits are set and culling is off; both shaders count as compiled
    // unless the caller clears IsCompiled.
    description.ShaderInit.ShaderMask = ShaderType::VertexShader | ShaderType::PixelShader;
    description.ShaderInit.VertexShader.Filename = vertexShader;
    description.ShaderInit.PixelShader.Filename = pixelShader;
    description.RasterizerDesc = NoCullingRasterizerDesc();
    return description;
}

void WriteViewProjection(D3DClass& device, FXMMATRIX viewProjection, const XMFLOAT3& eye)
{
    ID3D11Buffer** buffer = device.FindConstantBuffer(L"GOMatrixBuffer");
    // Mapping with write-discard leaves the buffer contents undefined, which is why the whole
    // MatrixBuffer is zeroed before the two fields are written.
    auto* data = static_cast<MatrixBuffer*>(device.MapConstantBuffer(buffer, D3D11_MAP_WRITE_DISCARD));
    ASSERT_NE(data, nullptr);
    std::memset(static_cast<void*>(data), 0, sizeof(MatrixBuffer));
    XMStoreFloat4x4(&data->ViewProjection, XMMatrixTranspose(viewProjection));
    data->CameraPosition = eye;
    device.UnmapConstantBuffer(buffer);
}
