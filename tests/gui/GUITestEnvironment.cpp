/*
 * Brings up the shared application for the GUI tests and registers a global gtest environment that
 * shuts it down after the last test. Also provides pixel helpers: reading back an RGBA16F texture
 * as Colour values, clearing it, and comparing pixels with a tolerance sized for half floats.
 * MeasureCoverage and ChangedBounds walk the pixels row by row, turning each index into x and y
 * from the row width.
 */
#include "GUITestEnvironment.h"
#include "platform/math/XMath.h"

#include "core/Application.h"
#include "core/Configuration.h"
#include "graphics/D3DClass.h"
#include "graphics/TextFormat.h"
#include "graphics/Texture.h"
#include "scene/Camera.h"
#include "scene/GUILabel.h"
#include "tests/support/GpuReadback.h"
#include "tests/support/TestApplication.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
// Set before the start is attempted, so the teardown also shuts down an application whose start
// failed part way.
bool g_started = false;

// The application's managers go while the test program still runs, as in the game's own shutdown.
class GUITestTeardown : public ::testing::Environment
{
public:
    void TearDown() override
    {
        // When no test ever started the application, for example under a filter that runs no GUI
        // test, Application is not touched at all.
        if (g_started)
            Application::ShutdownInstance();
    }
};

::testing::Environment* const kTeardown = ::testing::AddGlobalTestEnvironment(new GUITestTeardown);

// All four channels, alpha included, must each lie within the tolerance; for example 0.25 and
// 0.2515 match at 2e-3.
bool Same(const Colour& a, const Colour& b, float tolerance)
{
    return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance &&
           std::fabs(a.b - b.b) <= tolerance && std::fabs(a.a - b.a) <= tolerance;
}
}   // namespace

bool StartGUITestApplication()
{
    g_started = true;
    // The second lambda is the check that the application came up, and it requires a GUI
    // compositor to exist.
    return StartTestApplication(
        []
        {
            // The shipped configuration, with the data folders of the source tree and a small window.
            EXPECT_TRUE(UseShippedConfiguration(kTargetWidth, kTargetHeight));
            Configuration::SetWString("Pathes.ShaderCompiled", GameShaderFolder());
            // The HLSL sources come from the source tree, with a trailing slash on the folder
            // path.
            Configuration::SetWString("Pathes.ShaderHLSL",
                                      StringToWString(std::string(ENGINE_SOURCE_DIR) + "/shaders/"));
        },
        [] { return Application::GetGUICompositor() != nullptr; });
}

std::unique_ptr<Camera> MakeTestCamera()
{
    // A default camera, whose target size is expected to be the window's 128 x 64.
    return std::make_unique<Camera>();
}

std::vector<Colour> ReadColours(D3DClass& device, const Texture& texture)
{
    std::vector<Colour> pixels;
    // Texel components x, y, z and w become r, g, b and a, in the texture's row order.
    for (const DirectX::XMFLOAT4& texel : ReadHalf4(device, texture))
        pixels.push_back(Colour{texel.x, texel.y, texel.z, texel.w});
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

namespace
{
// Half floats carry about three decimal digits.
constexpr float kTolerance = 2e-3f;
}   // namespace

PixelRect ChangedBounds(const std::vector<Colour>& pixels, int width, const Colour& background)
{
    // Stays all zero when no pixel differs from the background.
    PixelRect bounds{0, 0, 0, 0};
    bool any = false;
    for (size_t i = 0; i < pixels.size(); ++i)
    {
        if (Same(pixels[i], background, kTolerance))
            continue;
        // Row-major index: with width 128, index 300 is x = 44, y = 2.
        const int x = static_cast<int>(i) % width;
        const int y = static_cast<int>(i) / width;
        // The first changed pixel seeds the bounds; otherwise min against the zeroed left and top
        // would pin them at 0. A first hit at (5, 3) gives {5, 3, 6, 4}.
        if (!any)
            bounds = PixelRect{x, y, x + 1, y + 1};
        any = true;
        bounds.left = std::min(bounds.left, x);
        bounds.top = std::min(bounds.top, y);
        bounds.right = std::max(bounds.right, x + 1);
        bounds.bottom = std::max(bounds.bottom, y + 1);
    }
    return bounds;
}

Coverage MeasureCoverage(const std::vector<Colour>& pixels, int width, const Colour& background, const PixelRect& rect,
                         const Colour& exact)
{
    Coverage coverage;
    for (size_t i = 0; i < pixels.size(); ++i)
    {
        const int x = static_cast<int>(i) % width;
        const int y = static_cast<int>(i) / width;
        // Background pixels are skipped first, so only changed pixels are counted inside or
        // outside, and exact matches are counted only among changed pixels inside the rectangle.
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
