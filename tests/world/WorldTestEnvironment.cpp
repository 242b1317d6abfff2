#include "WorldTestEnvironment.h"
#include "platform/math/XMath.h"

#include <gtest/gtest.h>

#include <objbase.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/Debug.h"
#include "graphics/D3DClass.h"
#include "graphics/Texture.h"
#include "scene/Camera.h"
#include "scene/Renderable.h"
#include "tests/support/TestSupport.h"

using namespace DirectX;

namespace
{
// Brings the application down before the process exits, while its device is still usable.
class ApplicationTeardown : public ::testing::Environment
{
public:
    void TearDown() override
    {
        if (Application::GetD3DClass())
            Application::ShutdownInstance();
    }
};

::testing::Environment* const kApplicationTeardown = ::testing::AddGlobalTestEnvironment(new ApplicationTeardown);
}   // namespace

std::wstring GameShaderFolder()
{
    return StringToWString(std::string(ENGINE_SOURCE_DIR) + "/out/game/Data/Shaders/");
}

std::wstring GameTextureFolder()
{
    return StringToWString(std::string(ENGINE_SOURCE_DIR) + "/Data/Textures/");
}

bool StartWorldTestApplication()
{
    static bool started = false;
    static bool ready = false;
    if (started)
        return ready;
    started = true;
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    Configuration::Load(StringToWString(std::string(ENGINE_SOURCE_DIR) + "/Config/"), L"includes.cfg");
    Configuration::SetInt("Window.Width", 96);
    Configuration::SetInt("Window.Height", 64);
    Configuration::SetInt("Window.MonitorIndex", 0);
    Configuration::SetBool("Window.UseFullScreen", false);
    Configuration::SetBool("Oculus.Enable", false);
    Configuration::SetWString("Pathes.ShaderCompiled", GameShaderFolder());
    Configuration::SetWString("Pathes.ShaderHLSL", GameShaderFolder());
    Configuration::SetWString("Pathes.Texture", GameTextureFolder());
    const int errors = Debug::GetErrorCount();
    Application::InitInstance();
    D3DClass* d3d = Application::GetD3DClass();
    ready = Debug::GetErrorCount() == errors && d3d && d3d->GetDevice() && Application::GetRenderPassManager();
    EXPECT_TRUE(ready) << "the application did not come up";
    return ready;
}

void ForgetRenderables(std::initializer_list<const Renderable*> renderables)
{
    for (std::vector<Renderable*>* list : {&Renderable::GetNewRenderables(), &Renderable::GetRegistry()})
        for (const Renderable* renderable : renderables)
            list->erase(std::remove(list->begin(), list->end(), renderable), list->end());
}

namespace
{
}   // namespace

std::vector<XMFLOAT4> ReadHalf4(D3DClass& device, const Texture& texture)
{
    std::vector<XMFLOAT4> texels;
    D3D11_TEXTURE2D_DESC desc = texture.GetDesc();
    EXPECT_EQ(desc.Format, DXGI_FORMAT_R16G16B16A16_FLOAT);
    desc.Usage = D3D11_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    desc.MiscFlags = 0;
    ID3D11Texture2D* staging = nullptr;
    if (FAILED(device.GetDevice()->CreateTexture2D(&desc, nullptr, &staging)))
        return texels;
    device.GetDeviceContext()->CopyResource(staging, *texture.GetResource());
    D3D11_MAPPED_SUBRESOURCE mapped{};
    if (SUCCEEDED(device.GetDeviceContext()->Map(staging, 0, D3D11_MAP_READ, 0, &mapped)))
    {
        for (UINT y = 0; y < desc.Height; ++y)
        {
            const auto* row =
                reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(mapped.pData) + y * mapped.RowPitch);
            for (UINT x = 0; x < desc.Width; ++x)
                texels.emplace_back(DirectX::PackedVector::XMConvertHalfToFloat(row[4 * x]),
                                    DirectX::PackedVector::XMConvertHalfToFloat(row[4 * x + 1]),
                                    DirectX::PackedVector::XMConvertHalfToFloat(row[4 * x + 2]),
                                    DirectX::PackedVector::XMConvertHalfToFloat(row[4 * x + 3]));
        }
        device.GetDeviceContext()->Unmap(staging, 0);
    }
    staging->Release();
    return texels;
}

XMINT2 PixelOf(const Camera& camera, XMFLOAT3 point)
{
    const XMVECTOR clip = XMVector3TransformCoord(XMLoadFloat3(&point), camera.GetViewProjection());
    return XMINT2(int((XMVectorGetX(clip) * 0.5f + 0.5f) * camera.GetWidth()),
                  int((0.5f - XMVectorGetY(clip) * 0.5f) * camera.GetHeight()));
}
