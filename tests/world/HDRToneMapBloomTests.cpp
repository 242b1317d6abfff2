// HDR tone mapping and bloom: the reduction plan for known sizes, and on the GPU the reduced average
// of known images, their tone-mapped values, bloom around a bright spot only, an unwritten
// reduction, a window resize and a blur pass whose shader is missing. Expected values are worked out
// by hand from the tone curve: exposure e = 0.18 / average luminance (1 for an average of at most
// 0.18), c = colour x e (+ bloom),
// output = c (1 + c / 1000^2) / (1 + c).
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/Debug.h"
#include "graphics/D3DClass.h"
#include "graphics/Material.h"
#include "graphics/MaterialManager.h"
#include "graphics/RenderPass.h"
#include "graphics/RenderPassManager.h"
#include "graphics/Texture.h"
#include "graphics/TextureManager.h"
#include "scene/Camera.h"
#include "tests/support/GpuReadback.h"
#include "tests/world/WorldTestEnvironment.h"
#include "world/HDRReductionChain.h"
#include "world/HDRToneMapBloom.h"
#include "world/HDRToneMapBloomMaterial.h"

using namespace DirectX;

namespace
{
struct PlanCase
{
    uint32_t width, height;
    uint32_t rowBlocks;
    float columnBlocks;
    uint32_t elements;
    uint32_t groupsX, groupsY;
    std::vector<HDRReductionChain::Step> steps;
    int result;
};

TEST(HDRReductionPlan, GroupCountsBufferSizesAndStepsFollowTheImageSize)
{
    const PlanCase cases[] = {
        {1920, 1080, 240, 135.0f, 32400, 120, 68, {{8160, 64, 0, 1}, {64, 1, 1, 0}}, 0},
        {1280, 720, 160, 90.0f, 14400, 80, 45, {{3600, 29, 0, 1}, {29, 1, 1, 0}}, 0},
        {96, 64, 12, 8.0f, 96, 6, 4, {{24, 1, 0, 1}}, 1},
        {16, 16, 2, 2.0f, 4, 1, 1, {}, 0},
        {2, 1, 1, 1.0f, 1, 1, 1, {}, 0},
    };
    for (const PlanCase& c : cases)
    {
        const HDRReductionChain::Plan plan = HDRReductionChain::MakePlan(c.width, c.height);
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        EXPECT_EQ(plan.rowBlocks, c.rowBlocks);
        EXPECT_EQ(plan.columnBlocks, c.columnBlocks);
        EXPECT_EQ(plan.bufferBytes, c.elements * 4);
        EXPECT_EQ(plan.groupsX, c.groupsX);
        EXPECT_EQ(plan.groupsY, c.groupsY);
        ASSERT_EQ(plan.steps.size(), c.steps.size());
        for (size_t k = 0; k < c.steps.size(); ++k)
        {
            EXPECT_EQ(plan.steps[k].count, c.steps[k].count);
            EXPECT_EQ(plan.steps[k].groups, c.steps[k].groups);
            EXPECT_EQ(plan.steps[k].source, c.steps[k].source);
            EXPECT_EQ(plan.steps[k].destination, c.steps[k].destination);
        }
        EXPECT_EQ(plan.result, c.result);
    }
    EXPECT_EQ(HDRReductionChain::StepPassName(8160), L"HDRReductionToSingleCS8160");
    EXPECT_EQ(HDRReductionChain::StepConstantsName(64), L"HDRReduceToSingleCB64");

    float inverseArea = 0.0f, white = 0.0f;
    HDRToneMapBloom::FinalConstants(1920, 1080, inverseArea, white);
    EXPECT_FLOAT_EQ(inverseArea, 1.0f / 2073600.0f);
    EXPECT_EQ(white, 1000.0f);
}

TEST(HDRReductionPlan, LowResolutionBufferIsThePowerOfTwoOfAThird)
{
    const uint32_t sizes[][2] = {{1920, 1024}, {1080, 512}, {1280, 512}, {720, 256}, {96, 32}, {64, 32}, {3, 1}, {2, 1}};
    for (const auto& size : sizes)
        EXPECT_EQ(HDRToneMapBloomMaterial::LowResSize(size[0]), size[1]) << size[0];
}

float ToneCurve(float c)
{
    return c * (1.0f + c / 1.0e6f) / (1.0f + c);
}

// Writes a grey level per pixel into the camera's half-float colour target.
void FillImage(D3DClass& device, Texture& target, const std::function<float(int, int)>& grey)
{
    const D3D11_TEXTURE2D_DESC desc = target.GetDesc();
    std::vector<uint16_t> texels(size_t(desc.Width) * desc.Height * 4);
    for (uint32_t y = 0; y < desc.Height; ++y)
        for (uint32_t x = 0; x < desc.Width; ++x)
        {
            const uint16_t value = PackedVector::XMConvertFloatToHalf(grey(int(x), int(y)));
            uint16_t* texel = &texels[(size_t(y) * desc.Width + x) * 4];
            texel[0] = texel[1] = texel[2] = value;
            texel[3] = PackedVector::XMConvertFloatToHalf(1.0f);
        }
    device.GetDeviceContext()->UpdateSubresource(*target.GetResource(), 0, nullptr, texels.data(),
                                                 desc.Width * 8, 0);
}

class HDRFrame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartWorldTestApplication());
        device = Application::GetD3DClass();
        scheduler = Application::GetRenderPassManager();
        camera = new Camera(XMFLOAT3(0.0f, 0.0f, 0.0f), 60.0f, 0.1f, 100.0f, XMFLOAT4(0.0f, 0.0f, 0.0f, 1.0f));
        hdr = camera->AddComponent<HDRToneMapBloom>(2);
    }

    // One post-render phase over the image the test put into the camera target.
    void RunFrame(const std::function<float(int, int)>& grey)
    {
        FillImage(*device, *camera->GetCurrentRenderTarget(), grey);
        camera->PreRender();
        hdr->Update();
        scheduler->ClearAutoAssignedLists();
        scheduler->AutoAssign(hdr);
        scheduler->PostRender(camera);
    }

    float Average()
    {
        const std::vector<float> sums =
            BytesAs<float>(ReadBufferBytes(*device, reinterpret_cast<ID3D11Buffer*>(*hdr->GetReduction().GetResult()->GetResource())));
        return sums.empty() ? -1.0f : sums[0] / (camera->GetWidth() * camera->GetHeight());
    }

    std::vector<XMFLOAT4> Image() { return ReadHalf4(*device, *camera->GetCurrentRenderTarget()); }

    D3DClass* device = nullptr;
    RenderPassManager* scheduler = nullptr;
    Camera* camera = nullptr;
    HDRToneMapBloom* hdr = nullptr;
};

TEST_F(HDRFrame, ReducesAKnownImageToItsAverageAndToneMapsIt)
{
    ASSERT_NE(hdr->GetToneMapPass(), nullptr);
    ASSERT_TRUE(hdr->GetToneMapPass()->AreShadersCreated());
    const int width = int(camera->GetWidth());
    // Left half luminance 1, right half 3: the average is 2, the exposure 0.09.
    RunFrame([width](int x, int) { return x < width / 2 ? 1.0f : 3.0f; });
    EXPECT_NEAR(Average(), 2.0f, 1e-3f);

    const std::vector<XMFLOAT4> image = Image();
    ASSERT_EQ(image.size(), size_t(camera->GetWidth() * camera->GetHeight()));
    const float left = ToneCurve(0.09f), right = ToneCurve(0.27f);   // 0.08257 and 0.21260
    for (int row : {0, int(camera->GetHeight()) - 1})
    {
        const XMFLOAT4 a = image[size_t(row) * width + 3];
        const XMFLOAT4 b = image[size_t(row) * width + width - 4];
        EXPECT_NEAR(a.x, left, 1e-3f);
        EXPECT_NEAR(a.z, left, 1e-3f);
        EXPECT_NEAR(b.y, right, 1e-3f);
    }

    // A constant image reduces to its own luminance.
    RunFrame([](int, int) { return 0.5f; });
    EXPECT_NEAR(Average(), 0.5f, 1e-4f);
    EXPECT_NEAR(Image()[0].x, ToneCurve(0.18f), 1e-3f);

    // A dark image is not brightened: 0.05 keeps exposure 1 (0.05 / 1.05 = 0.047619).
    RunFrame([](int, int) { return 0.05f; });
    EXPECT_NEAR(Average(), 0.05f, 1e-4f);
    EXPECT_NEAR(Image()[0].x, 0.047619f, 1e-3f);
}

TEST_F(HDRFrame, BloomBrightensAroundABrightSpotOnly)
{
    // A dark field of 0.1 with an 8 x 8 spot of 1000 at pixels 44..51 x 28..35 (96 x 64 image):
    // average (0.1 x 6080 + 1000 x 64) / 6144 = 10.515625, exposure 0.0171174.
    ASSERT_EQ(camera->GetWidth(), 96.0f);
    ASSERT_EQ(camera->GetHeight(), 64.0f);
    RunFrame([](int x, int y) { return x >= 44 && x < 52 && y >= 28 && y < 36 ? 1000.0f : 0.1f; });
    EXPECT_NEAR(Average(), 10.515625f, 0.01f);
    const float exposure = 0.18f / 10.515625f;
    const float field = ToneCurve(0.1f * exposure);   // 0.0017088 without bloom

    const std::vector<XMFLOAT4> image = Image();
    auto at = [&image](int x, int y) { return image[size_t(y) * 96 + x].x; };
    // Far from the spot nothing is added.
    for (XMINT2 pixel : {XMINT2(0, 0), XMINT2(95, 63), XMINT2(5, 32), XMINT2(48, 2)})
        EXPECT_NEAR(at(pixel.x, pixel.y), field, 2e-4f) << pixel.x << ", " << pixel.y;
    // Two pixels beside it the bloom outshines the field many times over.
    EXPECT_GT(at(42, 32), 50.0f * field);
    EXPECT_GT(at(48, 26), 50.0f * field);
    // The spot itself: at least its own tone-mapped value.
    EXPECT_GE(at(48, 32), ToneCurve(1000.0f * exposure) - 1e-3f);
}

TEST_F(HDRFrame, TheBloomBlurIsASeparableNormalCurveHeldAtTheEdges)
{
    // Blur size 2: taps -2..2 weighted exp(-i^2 / 2) (standard deviation 1): 1, 0.6065307,
    // 0.1353353, summing to 2.4837319. Two single texels of 1 in the 32 x 32 low-resolution buffer:
    // B inside at (16, 20), A on the left edge at (0, 5), where the taps left of the image read the
    // edge texel again.
    Texture* lowRes = hdr->GetHDRMaterial()->GetLowResTexture();
    ASSERT_EQ(lowRes->GetDesc().Width, 32u);
    ASSERT_EQ(lowRes->GetDesc().Height, 32u);
    FillImage(*device, *lowRes, [](int x, int y) { return (x == 16 && y == 20) || (x == 0 && y == 5) ? 1.0f : 0.0f; });
    hdr->Update();
    const RenderFlag flags = RenderFlag::UnbindRenderTargetAfter | RenderFlag::UnbindShaderResourcesAfter;
    hdr->GetHorizontalPass()->Render(*device, camera, flags);
    hdr->GetVerticalPass()->Render(*device, camera, flags);

    const std::vector<XMFLOAT4> bloom = ReadHalf4(*device, *hdr->GetBloomImage());
    ASSERT_EQ(bloom.size(), 32u * 32u);
    auto at = [&bloom](int x, int y) { return bloom[size_t(y) * 32 + x].x; };
    // Inside: w(dx) w(dy) / 2.4837319^2.
    EXPECT_NEAR(at(16, 20), 0.1621028f, 5e-4f);
    EXPECT_NEAR(at(17, 20), 0.0983203f, 5e-4f);
    EXPECT_NEAR(at(16, 18), 0.0219382f, 5e-4f);
    EXPECT_NEAR(at(18, 22), 0.0029690f, 2e-4f);
    EXPECT_NEAR(at(19, 20), 0.0f, 1e-6f);
    EXPECT_NEAR(at(16, 23), 0.0f, 1e-6f);
    // On the edge, horizontally: column 0 gets (1 + 0.6065307 + 0.1353353) / 2.4837319 = 0.7013100,
    // column 1 (0.6065307 + 0.1353353) / 2.4837319 = 0.2986900, column 2 0.0544887; then the
    // vertical curve.
    EXPECT_NEAR(at(0, 5), 0.2823614f, 5e-4f);
    EXPECT_NEAR(at(1, 4), 0.0729405f, 5e-4f);
    EXPECT_NEAR(at(2, 3), 0.0029690f, 2e-4f);
    EXPECT_NEAR(at(3, 5), 0.0f, 1e-6f);
    // The light is kept: the inside spot sums to 1.
    float total = 0.0f;
    for (int y = 17; y <= 23; ++y)
        for (int x = 13; x <= 19; ++x)
            total += at(x, y);
    EXPECT_NEAR(total, 1.0f, 2e-3f);
}

TEST_F(HDRFrame, AnUnwrittenReductionLeavesTheExposureAtOne)
{
    RunFrame([](int, int) { return 2.0f; });
    // The reduction result zeroed, then only the tone mapping drawn again over the same copy.
    Texture* result = hdr->GetReduction().GetResult();
    const uint32_t bytes = hdr->GetReduction().GetPlan().bufferBytes;
    std::vector<uint8_t> zero(bytes, 0);
    device->UnbindAllShaderResources();
    device->UnbindComputeShaderUnorderedAccessViews();
    device->GetDeviceContext()->UpdateSubresource(*result->GetResource(), 0, nullptr, zero.data(), bytes, 0);
    hdr->GetToneMapPass()->Render(*device, camera, RenderFlag::UnbindRenderTargetAfter);
    // Exposure 1: the colour 2 plus the bloom of the blurred constant image, 0.5 x (2 - 1), tone
    // mapped: 2.5 / 3.5 = 0.7143.
    EXPECT_NEAR(Image()[0].x, ToneCurve(2.5f), 1e-3f);
}

TEST_F(HDRFrame, TheDepthIsCopiedOnlyWhenTheMaterialReadsTheCopy)
{
    HDRToneMapBloomMaterial* material = hdr->GetHDRMaterial();
    Texture* depthCopy = material->GetDepthCopy();
    ASSERT_NE(depthCopy, nullptr);
    const D3D11_TEXTURE2D_DESC desc = depthCopy->GetDesc();
    device->ClearDepthStencil(*camera->GetCurrentDepthTarget(), D3D11_CLEAR_DEPTH, 0.25f, 0);
    const std::vector<float> marker(size_t(desc.Width) * desc.Height, 0.75f);
    device->GetDeviceContext()->UpdateSubresource(*depthCopy->GetResource(), 0, nullptr, marker.data(),
                                                  desc.Width * sizeof(float), 0);

    // The tone mapping reads only the colour copy: the depth copy keeps what it held.
    EXPECT_FALSE(material->ReadsDepthCopy());
    RunFrame([](int, int) { return 0.5f; });
    EXPECT_EQ(ReadFloatTexels(*device, *depthCopy->GetResource()), marker);

    // Once a texture list holds the copy, every run of the pass copies the camera's depth.
    material->AddTexture(Material::PixelStage, depthCopy);
    EXPECT_TRUE(material->ReadsDepthCopy());
    RunFrame([](int, int) { return 0.5f; });
    const std::vector<float> copied = ReadFloatTexels(*device, *depthCopy->GetResource());
    ASSERT_EQ(copied.size(), marker.size());
    EXPECT_EQ(copied.front(), 0.25f);
    EXPECT_EQ(copied.back(), 0.25f);
    // The colour copy is made either way, and the image is still tone mapped.
    EXPECT_NEAR(Image()[0].x, ToneCurve(0.18f), 1e-3f);
}

TEST_F(HDRFrame, EveryTargetFollowsAWindowResizeAndTheImageGoesOn)
{
    camera->Resize(128, 80);
    TextureManager* textures = TextureManager::Instance();
    for (const wchar_t* name : {L"CopyRenderTarget", L"CopyDepthBuffer"})
    {
        EXPECT_EQ(textures->Get(name)->GetDesc().Width, 128u) << name;
        EXPECT_EQ(textures->Get(name)->GetDesc().Height, 80u) << name;
    }
    // P(trunc(128 / 3)) = 64, P(trunc(80 / 3)) = 32.
    for (Texture* texture : {hdr->GetHDRMaterial()->GetLowResTexture(), hdr->GetBlurIntermediate(), hdr->GetBloomImage()})
    {
        EXPECT_EQ(texture->GetDesc().Width, 64u);
        EXPECT_EQ(texture->GetDesc().Height, 32u);
    }
    for (RenderPass* pass : {hdr->GetHDRMaterial()->GetPass(), hdr->GetHorizontalPass(), hdr->GetVerticalPass()})
    {
        ASSERT_EQ(pass->GetViewports().size(), 1u);
        EXPECT_EQ(pass->GetViewports()[0].Width, 64.0f);
        EXPECT_EQ(pass->GetViewports()[0].Height, 32.0f);
    }
    // 128 x 80: R = 16, Q = 10, 160 elements, 8 x 5 groups, one step of 40 values.
    const HDRReductionChain::Plan& plan = hdr->GetReduction().GetPlan();
    EXPECT_EQ(plan.bufferBytes, 640u);
    EXPECT_EQ(plan.groupsX, 8u);
    EXPECT_EQ(plan.groupsY, 5u);
    ASSERT_EQ(plan.steps.size(), 1u);
    EXPECT_EQ(plan.steps[0].count, 40u);

    // Two frames of different images both reach the resized camera target.
    RunFrame([](int, int) { return 2.0f; });
    EXPECT_NEAR(Average(), 2.0f, 1e-3f);
    std::vector<XMFLOAT4> first = Image();
    ASSERT_EQ(first.size(), 128u * 80u);
    EXPECT_NEAR(first.back().x, ToneCurve(0.18f), 1e-3f);
    RunFrame([](int x, int) { return x < 64 ? 1.0f : 3.0f; });
    std::vector<XMFLOAT4> second = Image();
    EXPECT_NEAR(second.front().x, ToneCurve(0.09f), 1e-3f);
    EXPECT_NEAR(second.back().x, ToneCurve(0.27f), 1e-3f);
}

TEST(HDRToneMapBloomFailures, ABlurPassWithoutItsShaderIsReportedOnceAndSkipped)
{
    ASSERT_TRUE(StartWorldTestApplication());
    RenderPassInit broken =
        Configuration::GetComplexType<RenderPassInit>("PostProcessing.LensFlareBlurHorizontal", RenderPassInit());
    broken.ShaderInit.PixelShader.Filename = L"psNoSuchShader";
    Configuration::SetComplexType("PostProcessing.LensFlareBlurHorizontal", broken);
    Camera camera(XMFLOAT3(0.0f, 0.0f, 0.0f), 60.0f, 0.1f, 100.0f, XMFLOAT4(0.0f, 0.0f, 0.0f, 1.0f));
    const int errorsBefore = Debug::GetErrorCount();
    const int warningsBefore = Debug::GetWarningCount();
    HDRToneMapBloom* hdr = camera.AddComponent<HDRToneMapBloom>(2);
    // Warnings, the shader's own and the pass's: a missing shader never stops the game's start.
    EXPECT_EQ(Debug::GetErrorCount() - errorsBefore, 0);
    EXPECT_EQ(Debug::GetWarningCount() - warningsBefore, 2);
    EXPECT_FALSE(hdr->GetHorizontalPass()->AreShadersCreated());

    // The rest of the chain still tone-maps a constant image (no bloom can show on it).
    D3DClass& device = *Application::GetD3DClass();
    FillImage(device, *camera.GetCurrentRenderTarget(), [](int, int) { return 4.0f; });
    camera.PreRender();
    Application::GetRenderPassManager()->AutoAssign(hdr);
    Application::GetRenderPassManager()->PostRender(&camera);
    EXPECT_EQ(Debug::GetErrorCount() - errorsBefore, 0);
    EXPECT_EQ(Debug::GetWarningCount() - warningsBefore, 2);
    EXPECT_NEAR(ReadHalf4(device, *camera.GetCurrentRenderTarget())[0].x, ToneCurve(0.18f), 1e-3f);
}
}   // namespace
