// Motion blur on the GPU: a still camera leaves the image as it was, a turning camera smears a
// bright stripe along the screen-space motion; the matrices of "MotionData" and the copies' sizes.
#include <gtest/gtest.h>

#include <vector>

#include "core/Application.h"
#include "graphics/D3DClass.h"
#include "graphics/Material.h"
#include "graphics/RenderPass.h"
#include "graphics/RenderPassManager.h"
#include "graphics/Texture.h"
#include "scene/Camera.h"
#include "tests/support/GpuReadback.h"
#include "tests/world/WorldTestEnvironment.h"
#include "world/LinearDepthBuffer.h"
#include "world/MotionBlur.h"

using namespace DirectX;

namespace
{
constexpr float kBlurNear = 0.1f;
constexpr float kBlurFar = 100.0f;

// A vertical white stripe of columns [first, last] on black, everything at hardware depth 0.99.
void PaintStripe(D3DClass& device, Camera& camera, int first, int last)
{
    Texture& target = *camera.GetCurrentRenderTarget();
    const D3D11_TEXTURE2D_DESC desc = target.GetDesc();
    std::vector<uint16_t> texels(size_t(desc.Width) * desc.Height * 4, 0);
    const uint16_t one = PackedVector::XMConvertFloatToHalf(1.0f);
    for (uint32_t y = 0; y < desc.Height; ++y)
        for (uint32_t x = 0; x < desc.Width; ++x)
        {
            uint16_t* texel = &texels[(size_t(y) * desc.Width + x) * 4];
            const bool lit = int(x) >= first && int(x) <= last;
            texel[0] = texel[1] = texel[2] = lit ? one : 0;
            texel[3] = one;
        }
    device.GetDeviceContext()->UpdateSubresource(*target.GetResource(), 0, nullptr, texels.data(), desc.Width * 8, 0);
    device.ClearDepthStencil(*camera.GetCurrentDepthTarget(), D3D11_CLEAR_DEPTH, 0.99f, 0);
}

std::vector<float> RedChannel(D3DClass& device, Camera& camera)
{
    std::vector<float> red;
    for (const XMFLOAT4& texel : ReadHalf4(device, *camera.GetCurrentRenderTarget()))
        red.push_back(texel.x);
    return red;
}

TEST(MotionBlur, AStillCameraLeavesTheImageUnchanged)
{
    ASSERT_TRUE(StartWorldTestApplication());
    D3DClass& device = *Application::GetD3DClass();
    Camera camera(XMFLOAT3(0.0f, 1.0f, -3.0f), 60.0f, kBlurNear, kBlurFar, XMFLOAT4(0.0f, 0.0f, 0.0f, 1.0f));
    MotionBlur* blur = camera.AddComponent<MotionBlur>();
    ASSERT_TRUE(blur->GetPass()->AreShadersCreated());
    // The first frame measures against the identity; the second sees the same matrix twice.
    camera.PreRender();
    camera.PreRender();
    const MotionBlurConstants& constants = blur->GetConstants();
    XMFLOAT4X4 product;
    XMStoreFloat4x4(&product, XMMatrixTranspose(XMLoadFloat4x4(&constants.PreviousViewProjection)) *
                                  XMMatrixTranspose(XMLoadFloat4x4(&constants.CurrentInverseViewProjection)));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(product.m[r][c], r == c ? 1.0f : 0.0f, 1e-4f);

    PaintStripe(device, camera, 40, 47);
    const std::vector<float> before = RedChannel(device, camera);
    Application::GetRenderPassManager()->PostRender(&camera);
    const std::vector<float> after = RedChannel(device, camera);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
        ASSERT_NEAR(after[i], before[i], 1e-3f) << "texel " << i;
}

TEST(MotionBlur, ATurningCameraSmearsTheImageAlongTheMotion)
{
    ASSERT_TRUE(StartWorldTestApplication());
    D3DClass& device = *Application::GetD3DClass();
    Camera camera(XMFLOAT3(0.0f, 0.0f, 0.0f), 60.0f, kBlurNear, kBlurFar, XMFLOAT4(0.0f, 0.0f, 0.0f, 1.0f));
    camera.AddComponent<LinearDepthBuffer>();
    MotionBlur* blur = camera.AddComponent<MotionBlur>();
    // With a linear depth buffer on the camera, it is the third input.
    EXPECT_EQ(blur->GetMaterial()->GetTextures(Material::PixelStage).size(), 3u);
    camera.PreRender();
    // The camera turns to its right: what it sees moves left across the screen.
    camera.RotateBy(XMQuaternionRotationRollPitchYaw(0.0f, XMConvertToRadians(4.0f), 0.0f));
    camera.PreRender();

    const int width = int(camera.GetWidth());
    const int row = int(camera.GetHeight()) / 2;
    PaintStripe(device, camera, 40, 47);
    Application::GetRenderPassManager()->PostRender(&camera);
    const std::vector<float> red = RedChannel(device, camera);
    auto at = [&](int x) { return red[size_t(row) * width + x]; };
    // The stripe came from the right: its light is spread over the columns right of it, dimmer
    // inside; the columns on the far side (left) and far away stay black.
    EXPECT_LT(at(43), 0.99f);
    EXPECT_GT(at(50), 0.05f);
    EXPECT_NEAR(at(30), 0.0f, 1e-3f);
    EXPECT_NEAR(at(width - 2), 0.0f, 1e-3f);
    float total = 0.0f;
    for (int x = 0; x < width; ++x)
        total += at(x);
    // Averaging keeps the stripe's light: 8 columns' worth, give or take the edges.
    EXPECT_NEAR(total, 8.0f, 1.0f);
}

// A sideways step of the camera moves everything at one depth by the same number of pixels: at
// hardware depth 0.99 (near 0.1, far 100) the view depth is 0.1 x 100 / (100 - 0.99 x 99.9) =
// 9.0992, and a step d moves the image by d x P00 / 9.0992 x width / 2 pixels.
struct StepCase
{
    float pixels;      // motion on the screen
    bool unchanged;    // the image stays exactly as it was
};

TEST(MotionBlur, AMotionUnderHalfAPixelKeepsThePixelAndALongerOneSmearsOverItsLength)
{
    ASSERT_TRUE(StartWorldTestApplication());
    D3DClass& device = *Application::GetD3DClass();
    for (const StepCase& step : {StepCase{0.3f, true}, StepCase{2.4f, false}})
    {
        Camera camera(XMFLOAT3(0.0f, 0.0f, 0.0f), 60.0f, kBlurNear, kBlurFar, XMFLOAT4(0.0f, 0.0f, 0.0f, 1.0f));
        MotionBlur* blur = camera.AddComponent<MotionBlur>();
        const int width = int(camera.GetWidth());
        const float p00 = XMVectorGetX(camera.GetProjectionMatrix().r[0]);
        const float viewDepth = kBlurNear * kBlurFar / (kBlurFar - 0.99f * (kBlurFar - kBlurNear));
        camera.PreRender();
        camera.Translate(XMFLOAT3(step.pixels / (0.5f * width) * viewDepth / p00, 0.0f, 0.0f));
        camera.PreRender();
        // At most 60 frames a second measured (or none yet): the whole motion of the frame counts.
        ASSERT_LE(blur->GetConstants().MotionFramesPerSecond, 60.0f);

        PaintStripe(device, camera, 40, 47);
        const std::vector<float> before = RedChannel(device, camera);
        Application::GetRenderPassManager()->PostRender(&camera);
        const std::vector<float> after = RedChannel(device, camera);
        ASSERT_EQ(after.size(), before.size());
        const int row = int(camera.GetHeight()) / 2;
        auto at = [&](int x) { return after[size_t(row) * width + x]; };
        if (step.unchanged)
        {
            for (size_t i = 0; i < after.size(); ++i)
                ASSERT_EQ(after[i], before[i]) << step.pixels << " pixels, texel " << i;
            continue;
        }
        // The camera steps right, the image moves 2.4 pixels left: each pixel averages the image
        // from itself to 2.4 pixels left of it. The stripe's inside keeps its full light, its
        // left edge is dimmed, its light reaches two columns to its right and no further.
        EXPECT_NEAR(at(43), 1.0f, 1e-3f);
        EXPECT_LT(at(40), 0.7f);
        EXPECT_GT(at(40), 0.2f);
        EXPECT_GT(at(48), 0.5f);
        EXPECT_GT(at(49), 0.2f);
        EXPECT_NEAR(at(39), 0.0f, 1e-3f);
        EXPECT_NEAR(at(51), 0.0f, 1e-3f);
        float total = 0.0f;
        for (int x = 0; x < width; ++x)
            total += at(x);
        EXPECT_NEAR(total, 8.0f, 0.1f);
    }
}

TEST(MotionBlur, AStillEyeNeitherCopiesNorDrawsAndAMovingOneDoesBoth)
{
    ASSERT_TRUE(StartWorldTestApplication());
    D3DClass& device = *Application::GetD3DClass();
    Camera camera(XMFLOAT3(0.0f, 0.0f, 0.0f), 60.0f, kBlurNear, kBlurFar, XMFLOAT4(0.0f, 0.0f, 0.0f, 1.0f));
    MotionBlur* blur = camera.AddComponent<MotionBlur>();
    const int width = int(camera.GetWidth());
    const int row = int(camera.GetHeight()) / 2;
    auto copied = [&](int x) { return ReadHalf4(device, *blur->GetColourCopy())[size_t(row) * width + x].x; };

    // The first frame is measured against the identity: it moves, the image is copied.
    camera.PreRender();
    EXPECT_FALSE(blur->IsStill());
    PaintStripe(device, camera, 40, 47);
    Application::GetRenderPassManager()->PostRender(&camera);
    EXPECT_EQ(copied(43), 1.0f);

    // The same view again: the new image stays as it is and is not copied.
    camera.PreRender();
    EXPECT_TRUE(blur->IsStill());
    PaintStripe(device, camera, 10, 17);
    const std::vector<float> painted = RedChannel(device, camera);
    Application::GetRenderPassManager()->PostRender(&camera);
    EXPECT_EQ(RedChannel(device, camera), painted);
    EXPECT_EQ(copied(43), 1.0f);
    EXPECT_EQ(copied(13), 0.0f);

    // A turn: copied and blurred again.
    camera.RotateBy(XMQuaternionRotationRollPitchYaw(0.0f, XMConvertToRadians(4.0f), 0.0f));
    camera.PreRender();
    EXPECT_FALSE(blur->IsStill());
    PaintStripe(device, camera, 10, 17);
    Application::GetRenderPassManager()->PostRender(&camera);
    EXPECT_EQ(copied(13), 1.0f);
    EXPECT_EQ(copied(43), 0.0f);
    EXPECT_NE(RedChannel(device, camera), painted);
}

TEST(MotionBlur, TheCopiesFollowTheCameraSize)
{
    ASSERT_TRUE(StartWorldTestApplication());
    Camera camera(XMFLOAT3(0.0f, 0.0f, 0.0f), 60.0f, kBlurNear, kBlurFar, XMFLOAT4(0.0f, 0.0f, 0.0f, 1.0f));
    MotionBlur* blur = camera.AddComponent<MotionBlur>();
    EXPECT_EQ(blur->GetMaterial()->GetTextures(Material::PixelStage).size(), 2u);
    EXPECT_EQ(blur->GetDepthCopy()->GetDesc().Format, DXGI_FORMAT_R32_FLOAT);
    camera.Resize(120, 50);
    for (Texture* copy : {blur->GetColourCopy(), blur->GetDepthCopy()})
    {
        EXPECT_EQ(copy->GetDesc().Width, 120u);
        EXPECT_EQ(copy->GetDesc().Height, 50u);
    }
    // A frame at the new size reaches its last column unchanged (still camera).
    D3DClass& device = *Application::GetD3DClass();
    camera.PreRender();
    camera.PreRender();
    PaintStripe(device, camera, 110, 119);
    Application::GetRenderPassManager()->PostRender(&camera);
    const std::vector<float> red = RedChannel(device, camera);
    ASSERT_EQ(red.size(), 120u * 50u);
    EXPECT_NEAR(red.back(), 1.0f, 1e-3f);
    EXPECT_NEAR(red[0], 0.0f, 1e-3f);
}
}   // namespace
