/*
 * Shared start-up for the world tests: StartWorldTestApplication starts the application with the
 * shipped configuration, the game shader and texture folders and scattering off, then lets the
 * caller adjust settings. A global test environment shuts the application down at the end of the
 * run, and PixelOf projects a world point through a camera to a pixel.
 */
#include "WorldTestEnvironment.h"
#include "platform/math/XMath.h"

#include <gtest/gtest.h>

#include <string>

#include "core/Application.h"
#include "core/Configuration.h"
#include "scene/Camera.h"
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
        // Skipped when no test started the application, leaving nothing to shut down.
        if (Application::GetD3DClass())
            Application::ShutdownInstance();
    }
};

::testing::Environment* const kApplicationTeardown = ::testing::AddGlobalTestEnvironment(new ApplicationTeardown);
}   // namespace

std::wstring GameTextureFolder()
{
    return StringToWString(std::string(ENGINE_SOURCE_DIR) + "/Data/Textures/");
}

bool StartWorldTestApplication(const std::function<void()>& adjust)
{
    return StartTestApplication(
        [&adjust]
        {
            UseShippedConfiguration(96, 64);
            Configuration::SetWString("Pathes.ShaderCompiled", GameShaderFolder());
            Configuration::SetWString("Pathes.ShaderHLSL", GameShaderFolder());
            Configuration::SetWString("Pathes.Texture", GameTextureFolder());
            // The plain sky, unless a test switches the light scattering on for itself.
            Configuration::SetBool("ALS.Enable", false);
            // Runs last, so a caller's settings override every default above, ALS.Enable included.
            if (adjust)
                adjust();
        },
        [] { return Application::GetRenderPassManager() != nullptr; });
}

XMINT2 PixelOf(const Camera& camera, XMFLOAT3 point)
{
    // Example: clip (0, 0) maps to the centre pixel and clip y = 1 to row 0, since y is flipped
    // from up to down.
    const XMVECTOR clip = XMVector3TransformCoord(XMLoadFloat3(&point), camera.GetViewProjection());
    return XMINT2(int((XMVectorGetX(clip) * 0.5f + 0.5f) * camera.GetWidth()),
                  int((0.5f - XMVectorGetY(clip) * 0.5f) * camera.GetHeight()));
}
