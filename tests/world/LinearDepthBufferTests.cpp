// The linear depth buffer on the GPU: the camera's hardware depth turned into camera-space depth,
// a plane drawn at a known distance read back as that distance, and the target following a resize.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/Application.h"
#include "graphics/D3DClass.h"
#include "graphics/RenderPass.h"
#include "graphics/RenderPassManager.h"
#include "graphics/Texture.h"
#include "scene/Camera.h"
#include "tests/support/GpuReadback.h"
#include "tests/world/WorldTestEnvironment.h"
#include "world/LinearDepthBuffer.h"

using namespace DirectX;

namespace
{
constexpr float kDepthNear = 0.1f;
constexpr float kDepthFar = 100.0f;

// Hardware depth of the standard projection (near 0, far 1) at view depth z, worked out by hand:
// d = f / (f - n) * (1 - n / z).
float HardwareDepth(float z)
{
    return kDepthFar / (kDepthFar - kDepthNear) * (1.0f - kDepthNear / z);
}

struct DepthCase
{
    float viewDepth;
    float tolerance;
};

TEST(LinearDepthBuffer, TurnsHardwareDepthIntoViewDepth)
{
    ASSERT_TRUE(StartWorldTestApplication());
    D3DClass& device = *Application::GetD3DClass();
    RenderPassManager& scheduler = *Application::GetRenderPassManager();
    Camera camera(XMFLOAT3(0.0f, 1.0f, -5.0f), 60.0f, kDepthNear, kDepthFar, XMFLOAT4(0.0f, 0.0f, 0.0f, 1.0f));
    LinearDepthBuffer* linear = camera.AddComponent<LinearDepthBuffer>();
    ASSERT_NE(linear->GetPass(), nullptr);
    ASSERT_TRUE(linear->GetPass()->AreShadersCreated());
    ASSERT_NE(linear->GetTarget(), nullptr);
    EXPECT_EQ(linear->GetTarget()->GetDesc().Format, DXGI_FORMAT_R32_FLOAT);
    EXPECT_EQ(linear->GetTarget()->GetDesc().Width, UINT(camera.GetWidth()));
    EXPECT_EQ(linear->GetTarget()->GetDesc().Height, UINT(camera.GetHeight()));
    camera.PreRender();

    // A fronto-parallel plane has one hardware depth everywhere: cleared depth stands for it. The
    // far plane itself (depth 1) reads as the far distance.
    const DepthCase cases[] = {{0.5f, 1e-4f}, {5.0f, 1e-3f}, {40.0f, 0.05f}, {kDepthFar, 0.5f}};
    for (const DepthCase& c : cases)
    {
        device.ClearDepthStencil(*camera.GetCurrentDepthTarget(), D3D11_CLEAR_DEPTH, HardwareDepth(c.viewDepth), 0);
        scheduler.PostRender(&camera);
        const std::vector<float> depth = ReadFloatTexels(device, *linear->GetTarget()->GetResource());
        ASSERT_EQ(depth.size(), size_t(camera.GetWidth() * camera.GetHeight()));
        for (size_t i : {size_t(0), depth.size() / 2, depth.size() - 1})
            EXPECT_NEAR(depth[i], c.viewDepth, c.tolerance) << "view depth " << c.viewDepth << ", texel " << i;
    }
}

TEST(LinearDepthBuffer, FollowsTheCameraSize)
{
    ASSERT_TRUE(StartWorldTestApplication());
    Camera camera(XMFLOAT3(0.0f, 0.0f, 0.0f), 60.0f, kDepthNear, kDepthFar, XMFLOAT4(0.0f, 0.0f, 0.0f, 1.0f));
    LinearDepthBuffer* linear = camera.AddComponent<LinearDepthBuffer>();
    ASSERT_NE(linear->GetTarget(), nullptr);

    camera.Resize(150, 70);
    EXPECT_EQ(linear->GetTarget()->GetDesc().Width, 150u);
    EXPECT_EQ(linear->GetTarget()->GetDesc().Height, 70u);
    ASSERT_EQ(linear->GetPass()->GetViewports().size(), 1u);
    EXPECT_EQ(linear->GetPass()->GetViewports()[0].Width, 150.0f);
    EXPECT_EQ(linear->GetPass()->GetViewports()[0].Height, 70.0f);

    // The resized target is drawn whole: the last texel holds the cleared plane's depth.
    D3DClass& device = *Application::GetD3DClass();
    camera.PreRender();
    device.ClearDepthStencil(*camera.GetCurrentDepthTarget(), D3D11_CLEAR_DEPTH, HardwareDepth(2.0f), 0);
    Application::GetRenderPassManager()->PostRender(&camera);
    const std::vector<float> depth = ReadFloatTexels(device, *linear->GetTarget()->GetResource());
    ASSERT_EQ(depth.size(), 150u * 70u);
    EXPECT_NEAR(depth.back(), 2.0f, 1e-3f);
}
}   // namespace
