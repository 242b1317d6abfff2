#include "GUITestEnvironment.h"
#include "platform/math/XMath.h"

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/Debug.h"
#include "graphics/D3DClass.h"
#include "graphics/TextFormat.h"
#include "graphics/Texture.h"
#include "scene/Camera.h"
#include "scene/GUILabel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <objbase.h>

namespace
{
bool g_started = false;

// The application's managers go while the test program still runs, as in the game's own shutdown.
class GUITestTeardown : public ::testing::Environment
{
public:
    void TearDown() override
    {
        if (g_started)
            Application::ShutdownInstance();
    }
};

::testing::Environment* const kTeardown = ::testing::AddGlobalTestEnvironment(new GUITestTeardown);

bool Same(const Colour& a, const Colour& b, float tolerance)
{
    return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance &&
           std::fabs(a.b - b.b) <= tolerance && std::fabs(a.a - b.a) <= tolerance;
}
}   // namespace

bool StartGUITestApplication()
{
    static bool ready = false;
    if (g_started)
        return ready;
    g_started = true;
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    const std::string source = ENGINE_SOURCE_DIR;
    // The shipped configuration, with the data folders of the source tree and a small window.
    EXPECT_TRUE(Configuration::Load(StringToWString(source + "/Config/"), L"includes.cfg"));
    Configuration::SetWString("Pathes.ShaderCompiled", StringToWString(source + "/out/game/Data/Shaders/"));
    Configuration::SetWString("Pathes.ShaderHLSL", StringToWString(source + "/shaders/"));
    Configuration::SetInt("Window.Width", kTargetWidth);
    Configuration::SetInt("Window.Height", kTargetHeight);
    Configuration::SetInt("Window.MonitorIndex", 0);
    Configuration::SetBool("Window.UseFullScreen", false);
    Configuration::SetBool("Oculus.Enable", false);
    const int errors = Debug::GetErrorCount();
    Application::InitInstance();
    D3DClass* d3d = Application::GetD3DClass();
    ready = Debug::GetErrorCount() == errors && d3d && d3d->GetDevice() && Application::GetGUICompositor();
    EXPECT_TRUE(ready) << "the application did not come up";
    return ready;
}

std::unique_ptr<Camera> MakeTestCamera()
{
    return std::make_unique<Camera>();
}

std::vector<Colour> ReadColours(D3DClass& device, const Texture& texture)
{
    std::vector<Colour> pixels;
    D3D11_TEXTURE2D_DESC desc = texture.GetDesc();
    EXPECT_EQ(desc.Format, DXGI_FORMAT_R16G16B16A16_FLOAT);
    desc.Usage = D3D11_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    desc.MiscFlags = 0;
    ID3D11Texture2D* staging = nullptr;
    if (FAILED(device.GetDevice()->CreateTexture2D(&desc, nullptr, &staging)))
        return pixels;
    device.GetDeviceContext()->CopyResource(staging, *texture.GetResource());
    D3D11_MAPPED_SUBRESOURCE mapped{};
    if (SUCCEEDED(device.GetDeviceContext()->Map(staging, 0, D3D11_MAP_READ, 0, &mapped)))
    {
        for (UINT y = 0; y < desc.Height; ++y)
        {
            const auto* row =
                reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(mapped.pData) + y * mapped.RowPitch);
            for (UINT x = 0; x < desc.Width; ++x)
                pixels.push_back(Colour{DirectX::PackedVector::XMConvertHalfToFloat(row[4 * x]),
                                        DirectX::PackedVector::XMConvertHalfToFloat(row[4 * x + 1]),
                                        DirectX::PackedVector::XMConvertHalfToFloat(row[4 * x + 2]),
                                        DirectX::PackedVector::XMConvertHalfToFloat(row[4 * x + 3])});
        }
        device.GetDeviceContext()->Unmap(staging, 0);
    }
    staging->Release();
    return pixels;
}

void ClearTexture(D3DClass& device, const Texture& texture, const Colour& colour)
{
    const float value[4] = {colour.r, colour.g, colour.b, colour.a};
    device.ClearRenderTarget(texture, value);
}

std::wstring ShanghaiFontPath()
{
    return StringToWString(std::string(ENGINE_SOURCE_DIR) + "/Data/Font/shanghai.ttf");
}

void UseShanghai(GUILabel& label, float size)
{
    label.textFormat = TextFormat(L"Shanghai", ShanghaiFontPath(), size, 0);
}

Coverage MeasureCoverage(const std::vector<Colour>& pixels, int width, const Colour& background, const PixelRect& rect,
                         const Colour& exact)
{
    // Half floats carry about three decimal digits.
    constexpr float kTolerance = 2e-3f;
    Coverage coverage;
    for (size_t i = 0; i < pixels.size(); ++i)
    {
        const int x = static_cast<int>(i) % width;
        const int y = static_cast<int>(i) / width;
        if (Same(pixels[i], background, kTolerance))
            continue;
        if (!rect.Contains(x, y))
        {
            ++coverage.changedOutside;
            continue;
        }
        ++coverage.changedInside;
        if (Same(pixels[i], exact, kTolerance))
            ++coverage.exactInside;
    }
    return coverage;
}
