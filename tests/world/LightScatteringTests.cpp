// The light-scattering chain on the GPU: the passes in the post-render bucket in their frame order,
// the textures' sizes and formats, the optical-depth tables drawn once (and holding the atmosphere's
// particle amounts), the min/max shadow map's levels, the stencil classification of the epipolar
// samples and of the screen pixels, and the targets that follow the camera.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/MyTime.h"
#include "graphics/BufferContainerManager.h"
#include "graphics/CubeGeometry.h"
#include "graphics/D3DClass.h"
#include "graphics/MaterialManager.h"
#include "graphics/RenderPass.h"
#include "graphics/RenderPassManager.h"
#include "graphics/Texture.h"
#include "platform/ovr/OVRLoader.h"
#include "platform/ovr/OVRSimulatedHeadset.h"
#include "scene/Camera.h"
#include "scene/LightAttributes.h"
#include "scene/OculusHMDSession.h"
#include "tests/support/GpuReadback.h"
#include "tests/world/WorldTestEnvironment.h"
#include "world/CoarseUnshadowedInscattering.h"
#include "world/DoRayMarch.h"
#include "world/EpipolarCoordinate.h"
#include "world/FixDepthBreaks.h"
#include "world/Firmament.h"
#include "world/LinearDepthBuffer.h"
#include "world/MarkRayMarchingSamples.h"
#include "world/MinMaxShadowMap.h"
#include "world/PrecomputeOpticalDepth.h"
#include "world/RefineSampleLocation.h"
#include "world/SliceEndpoints.h"
#include "world/SliceUVDirAndOrigin.h"
#include "world/Sun.h"
#include "world/UnwrapAndApply.h"

using namespace DirectX;

namespace
{
constexpr float kNear = 0.1f;
constexpr float kFar = 1000.0f;

// Scattering on with a 1024 shadow map of four cascades, ray marched from cascade 1.
void ConfigureScattering(bool use32Bit)
{
    Configuration::SetBool("ALS.Enable", true);
    Configuration::SetBool("ALS.Use32Bit", use32Bit);
    Configuration::SetBool("ALS.CorrectScatteringAtDepthBreaks", true);
    Configuration::SetInt("ShadowMap.Resolution", 1024);
    Configuration::SetInt("ShadowMap.ShadowCascades", 4);
    Configuration::SetInt("ALS.FirstCascadeToRayMarch", 1);
}

struct ScatteringScene
{
    std::unique_ptr<Camera> camera;
    std::unique_ptr<Firmament> sky;

    // With a headset session the camera renders both eyes into the session's textures.
    explicit ScatteringScene(bool use32Bit = false, OculusHMDSession* headset = nullptr)
    {
        ConfigureScattering(use32Bit);
        camera = std::make_unique<Camera>(XMFLOAT3(0.0f, 1.8f, 0.0f), 60.0f, kNear, kFar, XMFLOAT4(0.0f, 0.0f, 0.0f, 1.0f));
        if (headset)
            camera->SetUpForDisplay(headset);
        camera->PreRender();
        sky = std::make_unique<Firmament>(camera.get(), kFar * 1.15f, 0.76f);
    }
    ~ScatteringScene()
    {
        RemoveFromRenderableLists({sky.get(), sky->GetSun(), sky->GetSun()->GetBillboard()});
        Configuration::SetBool("ALS.Enable", false);
    }
    // One eye: the sky's and the camera's pre-render, then the post-render bucket.
    void Frame()
    {
        sky->Update();
        sky->PreRender();
        camera->PreRender();
        sky->PostRender();
        Application::GetRenderPassManager()->PostRender(camera.get());
    }
    // The same over cleared targets: the colour target cleared to colour and the depth to depth
    // after the pre-render, then drawScene (when given) before the sky's post-render.
    void ClearedFrame(const float colour[4], float depth, const std::function<void()>& drawScene = nullptr)
    {
        D3DClass& device = *Application::GetD3DClass();
        sky->Update();
        sky->PreRender();
        camera->PreRender();
        device.ClearRenderTarget(*camera->GetCurrentRenderTarget(), colour);
        device.ClearDepthStencil(*camera->GetCurrentDepthTarget(), D3D11_CLEAR_DEPTH, depth, 0);
        if (drawScene)
            drawScene();
        sky->PostRender();
        Application::GetRenderPassManager()->PostRender(camera.get());
    }
};

TEST(LightScattering, PostRenderBucketRunsTheChainInFrameOrder)
{
    ASSERT_TRUE(StartWorldTestApplication());
    ScatteringScene scene;
    LinearDepthBuffer* linear = scene.camera->GetComponent<LinearDepthBuffer>();
    ASSERT_NE(linear, nullptr);
    const std::vector<std::wstring> expected = {
        linear->GetPass()->GetName(),    L"SliceEndpointsPass",         L"EpipolarCoordinatePass",
        L"CoarseUnshadowedInscatteringPass", L"RefineSampleLocationPass", L"MarkRayMarchingSamplesPass",
        L"SliceUVDirAndOrigPass",        L"Build1DMinMaxComponent",     L"InitialScatteredLightPass",
        L"InterpolateInsctrIrradiancePass", L"UnwrapAndApplyPass",      L"FixDepthBreaksPass"};
    RenderPassManager& scheduler = *Application::GetRenderPassManager();
    std::vector<std::wstring> names;
    for (const RenderPassManager::BucketEntry& entry : scheduler.GetBucket(32))
    {
        names.push_back(entry.pass->GetName());
        EXPECT_TRUE(entry.pass->AreShadersCreated()) << std::string(names.back().begin(), names.back().end());
    }
    EXPECT_EQ(names, expected);
    // Drawn outside the bucket: the tables once, the min/max levels by the build.
    for (const wchar_t* name : {L"PrecomputeOpticalDepthPass", L"InitializeMinMaxShadowMap", L"ComputeMinMaxShadowMapLevel"})
    {
        RenderPass* pass = scheduler.FindRenderPass(name);
        ASSERT_NE(pass, nullptr);
        EXPECT_TRUE(pass->AreShadersCreated());
    }
}

// Without the depth-break correction the chain ends with the apply pass.
TEST(LightScattering, WithoutDepthBreakCorrectionTheChainEndsWithTheApplyPass)
{
    ASSERT_TRUE(StartWorldTestApplication());
    ConfigureScattering(false);
    Configuration::SetBool("ALS.CorrectScatteringAtDepthBreaks", false);
    auto camera = std::make_unique<Camera>(XMFLOAT3(0.0f, 1.8f, 0.0f), 60.0f, kNear, kFar, XMFLOAT4(0, 0, 0, 1));
    camera->PreRender();
    auto sky = std::make_unique<Firmament>(camera.get(), kFar * 1.15f, 0.76f);
    const std::vector<RenderPassManager::BucketEntry>& bucket = Application::GetRenderPassManager()->GetBucket(32);
    ASSERT_FALSE(bucket.empty());
    EXPECT_EQ(bucket.back().pass->GetName(), L"UnwrapAndApplyPass");
    EXPECT_EQ(camera->GetComponent<FixDepthBreaks>(), nullptr);
    ASSERT_NE(camera->GetComponent<UnwrapAndApply>(), nullptr);
    EXPECT_NE(camera->GetComponent<UnwrapAndApply>()->GetDepthBreaks(), nullptr);
    RemoveFromRenderableLists({sky.get(), sky->GetSun(), sky->GetSun()->GetBillboard()});
    Configuration::SetBool("ALS.Enable", false);
}

// The refinement's thread-group size: the initial sample step, at least 128 and at most the 1024
// samples of a slice.
TEST(LightScattering, RefinementGroupSizeFollowsTheInitialSampleStep)
{
    struct Row
    {
        int32_t step, groupSize;
    };
    for (const Row& row : {Row{0, 128}, Row{16, 128}, Row{100, 128}, Row{256, 256}, Row{5000, 1024}})
        EXPECT_EQ(RefineSampleLocation::GroupSizeFor(row.step), row.groupSize) << row.step;
}

struct TextureRow
{
    Texture* texture;
    UINT width, height;
    DXGI_FORMAT format;
};

// Textures are kept by name for the life of the process, so each format setting runs in a test
// (process) of its own.
void CheckTextures(bool use32Bit)
{
    ASSERT_TRUE(StartWorldTestApplication());
    {
        ScatteringScene scene(use32Bit);
        Camera& camera = *scene.camera;
        Firmament& sky = *scene.sky;
        EpipolarCoordinate* epipolar = camera.GetComponent<EpipolarCoordinate>();
        CoarseUnshadowedInscattering* coarse = sky.GetComponent<CoarseUnshadowedInscattering>();
        MinMaxShadowMap* minMax = sky.GetSun()->GetComponent<MinMaxShadowMap>();
        UnwrapAndApply* apply = camera.GetComponent<UnwrapAndApply>();
        ASSERT_TRUE(epipolar && coarse && minMax && apply);
        const DXGI_FORMAT minMaxFormat = use32Bit ? DXGI_FORMAT_R32G32_FLOAT : DXGI_FORMAT_R16G16_UNORM;
        const UINT width = UINT(camera.GetWidth());
        const UINT height = UINT(camera.GetHeight());
        // Three ray-marched cascades (1 to 3) of 1024 slices each.
        const TextureRow rows[] = {
            {camera.GetComponent<SliceEndpoints>()->GetTarget(), 1024, 1, DXGI_FORMAT_R32G32B32A32_FLOAT},
            {epipolar->GetCoordinates(), 1024, 1024, DXGI_FORMAT_R32G32_FLOAT},
            {epipolar->GetCameraZ(), 1024, 1024, DXGI_FORMAT_R32_FLOAT},
            {epipolar->GetDepthStencil(), 1024, 1024, DXGI_FORMAT_D24_UNORM_S8_UINT},
            {sky.GetComponent<PrecomputeOpticalDepth>()->GetOccluded(), 1024, 1024, DXGI_FORMAT_R32G32_FLOAT},
            {sky.GetComponent<PrecomputeOpticalDepth>()->GetUnoccluded(), 1024, 1024, DXGI_FORMAT_R32G32_FLOAT},
            {coarse->GetInscattering(), 1024, 1024, DXGI_FORMAT_R16G16B16A16_FLOAT},
            {coarse->GetExtinction(), 1024, 1024, DXGI_FORMAT_R8G8B8A8_UNORM},
            {sky.GetComponent<RefineSampleLocation>()->GetSources(), 1024, 1024, DXGI_FORMAT_R16G16_UINT},
            {sky.GetComponent<MarkRayMarchingSamples>()->GetDummyTarget(), 1024, 1024, DXGI_FORMAT_R32G32B32A32_FLOAT},
            {sky.GetComponent<SliceUVDirAndOrigin>()->GetTarget(), 1024, 4, DXGI_FORMAT_R32G32B32A32_FLOAT},
            {minMax->GetMinMaxTexture(0, 1), 1024, 3072, minMaxFormat},
            {minMax->GetMinMaxTexture(1, 1), 1024, 3072, minMaxFormat},
            {sky.GetComponent<DoRayMarch>()->GetTarget(), 1024, 1024, DXGI_FORMAT_R32G32B32A32_FLOAT},
            {apply->GetDepthBreaks(), width, height, DXGI_FORMAT_D24_UNORM_S8_UINT},
            {apply->GetSceneCopy(), width, height, camera.GetCurrentRenderTarget()->GetDesc().Format},
        };
        for (const TextureRow& row : rows)
        {
            ASSERT_NE(row.texture, nullptr);
            const D3D11_TEXTURE2D_DESC desc = row.texture->GetDesc();
            const std::string name(row.texture->name.begin(), row.texture->name.end());
            EXPECT_EQ(desc.Width, row.width) << name;
            EXPECT_EQ(desc.Height, row.height) << name;
            EXPECT_EQ(desc.Format, row.format) << name << (use32Bit ? " (32 bit)" : "");
            EXPECT_NE(row.texture->GetResource(), nullptr) << name;
        }
        // Only the ray-marched cascade has min/max textures.
        EXPECT_EQ(minMax->GetMinMaxTexture(0, 0), nullptr);
        EXPECT_EQ(minMax->GetMinMaxTexture(0, 2), nullptr);
    }
}

TEST(LightScattering, TexturesHaveTheirSizesAndFormats)
{
    CheckTextures(false);
}

TEST(LightScattering, TexturesHaveTheirSizesAndFormatsWith32BitMinMax)
{
    CheckTextures(true);
}

// Rayleigh and Mie particle amounts to the top of an 80 km atmosphere from the table's first column
// (height 0.5 / 1024 x 80 km = 39.06 m) in its last row (cosine 1023.5 / 1024 x 2 - 1 = 0.99902, all
// but straight up): H exp(-h / H) / cosine, for scale heights 7994 m and 1200 m (the top's share,
// exp(-80000 / H), and the earth's curvature this near the zenith are below 0.01 %).
// An optical-depth table: two floats (Rayleigh, Mie) per texel, row by row.
std::vector<float> ReadTable(D3DClass& device, const Texture& table)
{
    return BytesAs<float>(ReadTextureBytes(device, table.GetResource() ? *table.GetResource() : nullptr, 8));
}

// Row 1023 is the cosine nearest 1 (straight up), column 0 the height nearest the ground: the
// amounts up to the top there are H exp(-h / H) / cos for each scale height H, within half a percent.
void ExpectAmountsStraightUp(const std::vector<float>& table, float top, XMFLOAT2 scaleHeights)
{
    const size_t up = (1023u * 1024u + 0u) * 2u;
    ASSERT_GT(table.size(), up + 1);
    const float height = 0.5f / 1024.0f * top;
    const float cosine = 1023.5f / 1024.0f * 2.0f - 1.0f;
    const float rayleigh = scaleHeights.x * std::exp(-height / scaleHeights.x) / cosine;
    const float mie = scaleHeights.y * std::exp(-height / scaleHeights.y) / cosine;
    EXPECT_NEAR(table[up], rayleigh, 0.005f * rayleigh);
    EXPECT_NEAR(table[up + 1], mie, 0.005f * mie);
}

TEST(LightScattering, OpticalDepthTablesAreDrawnOnceWithTheAtmospheresAmounts)
{
    ASSERT_TRUE(StartWorldTestApplication());
    ScatteringScene scene;
    D3DClass& device = *Application::GetD3DClass();
    PrecomputeOpticalDepth* tables = scene.sky->GetComponent<PrecomputeOpticalDepth>();
    ASSERT_NE(tables, nullptr);
    scene.sky->Start();
    std::vector<float> values = ReadTable(device, *tables->GetUnoccluded());
    ASSERT_EQ(values.size(), 1024u * 1024u * 2u);
    ExpectAmountsStraightUp(values, 80000.0f, XMFLOAT2(7994.0f, 1200.0f));
    const size_t up = (1023u * 1024u + 0u) * 2u;
    // Straight down from near the ground the earth blocks the ray.
    const std::vector<float> occluded = ReadTable(device, *tables->GetOccluded());
    EXPECT_GE(occluded[0], 1e19f);

    // Cleared after the start, the tables stay cleared over further starts and frames.
    const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    device.ClearRenderTarget(*tables->GetUnoccluded(), zero);
    for (int frame = 0; frame < 5; ++frame)
    {
        scene.sky->Start();
        scene.Frame();
    }
    values = ReadTable(device, *tables->GetUnoccluded());
    EXPECT_EQ(values[up], 0.0f);
    EXPECT_EQ(values[values.size() / 2], 0.0f);
}

// Levels of steps 2 to 256 of a 1024 shadow map: widths 512 down to 4, each starting where the one
// before ends (0, 512, 768, 896, 960, 992, 1008, 1016), the last ending at column 1020. Only the
// rows of the ray-marched cascade (the first 1024 of the texture's 3072) are drawn.
TEST(LightScattering, MinMaxShadowMapLevelsLieSideBySideAndHoldTheShadowDepth)
{
    ASSERT_TRUE(StartWorldTestApplication());
    ScatteringScene scene;
    D3DClass& device = *Application::GetD3DClass();
    Sun& sun = *scene.sky->GetSun();
    MinMaxShadowMap* minMax = sun.GetComponent<MinMaxShadowMap>();
    ASSERT_NE(minMax, nullptr);
    EXPECT_EQ(minMax->GetMinMaxResolution(), 256u);
    // Every cascade of the shadow map at depth 0.25; the min/max texture cleared to 0 first.
    for (ID3D11DepthStencilView** view : sun.GetShadowMap()->GetDepthStencilViews())
        device.GetDeviceContext()->ClearDepthStencilView(*view, D3D11_CLEAR_DEPTH, 0.25f, 0);
    const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    device.ClearRenderTarget(*minMax->GetMinMaxTexture(0, 1), zero);
    minMax->Build1DMinMax();

    struct Level
    {
        uint32_t width;
        float x;
    };
    const Level levels[] = {{512, 0}, {256, 512}, {128, 768}, {64, 896}, {32, 960}, {16, 992}, {8, 1008}, {4, 1016}};
    EXPECT_EQ(minMax->GetLevelViewports().size(), 8u);
    const std::vector<uint32_t> texels = ReadTexels(device, *minMax->GetMinMaxTexture(0, 1)->GetResource());
    ASSERT_EQ(texels.size(), 1024u * 3072u);
    const uint32_t quarter = uint32_t(std::lround(0.25 * 65535.0));
    for (const Level& level : levels)
    {
        auto found = minMax->GetLevelViewports().find(level.width);
        ASSERT_NE(found, minMax->GetLevelViewports().end()) << level.width;
        EXPECT_EQ(found->second.TopLeftX, level.x) << level.width;
        EXPECT_EQ(found->second.Width, float(level.width));
        EXPECT_EQ(found->second.Height, 1024.0f);
        // First and last texel of the level, in the first and the last row drawn: min and max 0.25;
        // the rows of the later cascades are not drawn.
        for (uint32_t row : {0u, 1023u})
            for (uint32_t column : {uint32_t(level.x), uint32_t(level.x) + level.width - 1})
            {
                const uint32_t texel = texels[row * 1024u + column];
                EXPECT_NEAR(double(texel & 0xFFFFu), double(quarter), 1.0) << "column " << column << " row " << row;
                EXPECT_NEAR(double(texel >> 16), double(quarter), 1.0) << "column " << column << " row " << row;
            }
        for (uint32_t row : {1024u, 3071u})
            EXPECT_EQ(texels[row * 1024u + uint32_t(level.x)], 0u) << "row " << row;
    }
    // The columns past the last level are never written.
    EXPECT_EQ(texels[1020], 0u);
    EXPECT_EQ(texels[3071u * 1024u + 1023u], 0u);
}

// The clock stopped at the time on the equator without tilt: at 12:12 the sun stands overhead, at
// 17:00 15 degrees above the horizon ahead of the camera (which looks along +z), at 18:00 on it.
void SetClock(int hour, int minute)
{
    Configuration::SetFloat("World.Latitude", 0.0f);
    Configuration::SetEnum("World.TimeOfYear", 2);
    MyTime* time = MyTime::Instance();
    time->timeFactor = 0.0f;
    time->deltaTime = 0.0;
    time->clock.hour = hour;
    time->clock.minute = minute;
    time->clock.seconds = 0.0f;
}

// With the sun low the slices start at its screen position inside the view: every slice crosses it.
void SetLowSun()
{
    SetClock(17, 0);
}

// Each drawn row of the slice texture belongs to its own cascade: every slice starts at the
// camera's position in that cascade's shadow map (the light-space point times the cascade's scale
// plus its bias, as the light block holds them, taken to texture coordinates), and runs one
// shadow-map texel per step.
TEST(LightScattering, EachCascadesRowStartsItsSlicesAtTheCameraInThatCascadesShadowMap)
{
    ASSERT_TRUE(StartWorldTestApplication());
    SetLowSun();
    ScatteringScene scene;
    D3DClass& device = *Application::GetD3DClass();
    Camera& camera = *scene.camera;
    Sun& sun = *scene.sky->GetSun();
    scene.sky->Start();
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    scene.ClearedFrame(black, 1.0f);
    LightAttributes block{};
    sun.FillLightAttributes(block, camera, 1.0f);

    const XMFLOAT3 eye = camera.GetWorldPosition();
    const float point[4] = {eye.x, eye.y, eye.z, 1.0f};
    auto originIn = [&](int cascade)
    {
        float light[3] = {};
        for (int k = 0; k < 3; ++k)
            for (int j = 0; j < 4; ++j)
                light[k] += point[j] * block.orientation.m[k][j];
        const CascadeRange& range = block.cascades[cascade];
        const float x = light[0] * range.scale.x + range.bias.x;
        const float y = light[1] * range.scale.y + range.bias.y;
        return XMFLOAT2(x * 0.5f + 0.5f, 0.5f - y * 0.5f);
    };
    // The cascades put the camera at different places of their maps, so a row read from the wrong
    // cascade shows.
    ASSERT_GT(std::fabs(originIn(1).x - originIn(3).x) + std::fabs(originIn(1).y - originIn(3).y), 1e-3f);

    // Rows 1 to 3: the ray-marched cascades.
    Texture* target = scene.sky->GetComponent<SliceUVDirAndOrigin>()->GetTarget();
    const std::vector<XMFLOAT4> texels = BytesAs<XMFLOAT4>(ReadTextureBytes(device, *target->GetResource(), 16));
    ASSERT_EQ(texels.size(), 1024u * 4u);
    for (int cascade = 1; cascade < 4; ++cascade)
    {
        const XMFLOAT2 origin = originIn(cascade);
        for (uint32_t slice : {0u, 333u, 1023u})
        {
            const XMFLOAT4& texel = texels[size_t(cascade) * 1024u + slice];
            EXPECT_NEAR(texel.x, origin.x, 1e-4f) << "cascade " << cascade << " slice " << slice;
            EXPECT_NEAR(texel.y, origin.y, 1e-4f) << "cascade " << cascade << " slice " << slice;
            EXPECT_NEAR(std::sqrt(texel.z * texel.z + texel.w * texel.w) * 1024.0f, 1.0f, 1e-3f)
                << "cascade " << cascade << " slice " << slice;
        }
    }
}

// A flat scene (every pixel at one depth) with the sun low ahead. Every slice exists (stencil 1 from the
// coordinate pass) and the samples every 16 columns and the last of a slice are ray marched
// (stencil 2): the ray-march target, cleared to 0, holds light exactly there. The apply pass
// covers every pixel and counts it, so the depth-break pass, which tests that count, adds nothing:
// the image is the same with and without it.
TEST(LightScattering, StencilClassifiesTheSamplesAndThePixelsOfAFlatScene)
{
    ASSERT_TRUE(StartWorldTestApplication());
    // No break in the light either: the refinement threshold is out of reach.
    Configuration::SetFloat("ALS.RefinementThreshold", 1e6f);
    SetLowSun();
    ScatteringScene scene;
    D3DClass& device = *Application::GetD3DClass();
    Camera& camera = *scene.camera;
    scene.sky->Start();
    const float grey[4] = {0.25f, 0.25f, 0.25f, 1.0f};
    auto flatFrame = [&]()
    {
        scene.ClearedFrame(grey, 0.999f);
        return ReadHalf4(device, *camera.GetCurrentRenderTarget());
    };
    const std::vector<XMFLOAT4> withFix = flatFrame();

    const std::vector<XMFLOAT4> marched =
        BytesAs<XMFLOAT4>(ReadTextureBytes(device, *scene.sky->GetComponent<DoRayMarch>()->GetTarget()->GetResource(), 16));
    ASSERT_EQ(marched.size(), 1024u * 1024u);
    for (uint32_t slice : {0u, 255u, 256u, 700u, 1023u})
        for (uint32_t sample : {0u, 1u, 8u, 15u, 16u, 17u, 512u, 1008u, 1015u, 1022u, 1023u})
        {
            const XMFLOAT4& light = marched[slice * 1024u + sample];
            if (sample % 16 == 0 || sample == 1023)
                EXPECT_GT(light.z, 0.0f) << "slice " << slice << " sample " << sample;
            else
                EXPECT_EQ(light.z, 0.0f) << "slice " << slice << " sample " << sample;
        }

    // The scattering changed the grey image; taking the depth-break pass away changes nothing.
    ASSERT_FALSE(withFix.empty());
    EXPECT_NE(withFix[withFix.size() / 2].z, 0.25f);
    camera.GetComponent<FixDepthBreaks>()->SetVisible(false);
    const std::vector<XMFLOAT4> withoutFix = flatFrame();
    ASSERT_EQ(withoutFix.size(), withFix.size());
    for (size_t i : {size_t(0), withFix.size() / 3, withFix.size() / 2, withFix.size() - 1})
    {
        EXPECT_EQ(withFix[i].x, withoutFix[i].x) << "pixel " << i;
        EXPECT_EQ(withFix[i].z, withoutFix[i].z) << "pixel " << i;
    }
    Configuration::SetFloat("ALS.RefinementThreshold", 0.03f);
}

// The atmosphere's dimensions and the refinement's step reach the built shaders from the
// configuration, read when the sky is made. With a thinner, lower atmosphere on a smaller earth
// and a step of 32: the optical-depth table straight up from the ground holds H exp(-h / H) / cos
// for the new scale heights H and the new top; from the top of the atmosphere 0.3 below the
// horizontal the ray misses the small earth (its horizon lies sqrt(1 - (R / (R + h))^2) = 0.34
// below, against 0.16 on the shipped earth, where the ray meets the ground and is blocked); and
// the flat sky is ray marched every 32 samples, not every 16.
TEST(LightScattering, TheAtmosphereSettingsReachTheShaders)
{
    ASSERT_TRUE(StartWorldTestApplication());
    Configuration::SetFloat("ALS.RefinementThreshold", 1e6f);
    Configuration::SetFloat("ALS.EarthRadius", 636000.0f);
    Configuration::SetFloat("ALS.HeightOfAtmosphere", 40000.0f);
    Configuration::SetFloat2("ALS.ParticleScale", XMFLOAT2(2000.0f, 300.0f));
    Configuration::SetInt("ALS.InitialSampleStepInSlice", 32);
    SetLowSun();
    ScatteringScene scene;
    D3DClass& device = *Application::GetD3DClass();
    PrecomputeOpticalDepth* tables = scene.sky->GetComponent<PrecomputeOpticalDepth>();
    ASSERT_NE(tables, nullptr);
    scene.sky->Start();

    const std::vector<float> unoccluded = ReadTable(device, *tables->GetUnoccluded());
    ASSERT_EQ(unoccluded.size(), 1024u * 1024u * 2u);
    ExpectAmountsStraightUp(unoccluded, 40000.0f, XMFLOAT2(2000.0f, 300.0f));
    // Row 358 holds the cosine (358.5 / 1024) x 2 - 1 = -0.2998, column 1023 the atmosphere's top.
    const std::vector<float> occluded = ReadTable(device, *tables->GetOccluded());
    ASSERT_EQ(occluded.size(), unoccluded.size());
    const size_t below = (358u * 1024u + 1023u) * 2u;
    EXPECT_LT(occluded[below], 1e19f);
    EXPECT_EQ(occluded[below], unoccluded[below]);

    const float grey[4] = {0.25f, 0.25f, 0.25f, 1.0f};
    scene.ClearedFrame(grey, 0.999f);
    const std::vector<XMFLOAT4> marched =
        BytesAs<XMFLOAT4>(ReadTextureBytes(device, *scene.sky->GetComponent<DoRayMarch>()->GetTarget()->GetResource(), 16));
    ASSERT_EQ(marched.size(), 1024u * 1024u);
    for (uint32_t slice : {0u, 256u, 700u})
        for (uint32_t sample : {0u, 16u, 31u, 32u, 48u, 64u, 512u, 1008u, 1023u})
        {
            const XMFLOAT4& light = marched[slice * 1024u + sample];
            if (sample % 32 == 0 || sample == 1023)
                EXPECT_GT(light.z, 0.0f) << "slice " << slice << " sample " << sample;
            else
                EXPECT_EQ(light.z, 0.0f) << "slice " << slice << " sample " << sample;
        }
    Configuration::SetFloat("ALS.RefinementThreshold", 0.03f);
}

// Mean colour of the rows between the two fractions of the image height.
XMFLOAT3 MeanOfRows(const std::vector<XMFLOAT4>& image, int width, int height, float top, float bottom)
{
    XMFLOAT3 sum(0.0f, 0.0f, 0.0f);
    int count = 0;
    for (int y = int(top * height); y < int(bottom * height); ++y)
        for (int x = 0; x < width; ++x, ++count)
        {
            const XMFLOAT4& texel = image[size_t(y) * width + x];
            sum.x += texel.x;
            sum.y += texel.y;
            sum.z += texel.z;
        }
    return count ? XMFLOAT3(sum.x / count, sum.y / count, sum.z / count) : sum;
}

// An empty world (only sky: every pixel at the far plane, black behind it). Air scatters blue far
// more than red (Rayleigh, 1 / wavelength^4): with the sun overhead the sky above the horizon is
// blue. With the sun on the horizon its light crosses some forty times more air before it reaches
// the air ahead, which takes the blue out of it: the sky low ahead turns red.
TEST(LightScattering, TheSkyIsBlueAtNoonAndRedNearTheSettingSun)
{
    ASSERT_TRUE(StartWorldTestApplication());
    ScatteringScene scene;
    D3DClass& device = *Application::GetD3DClass();
    Camera& camera = *scene.camera;
    const int width = int(camera.GetWidth());
    const int height = int(camera.GetHeight());
    scene.sky->Start();
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    auto skyAt = [&](int hour, int minute)
    {
        SetClock(hour, minute);
        for (int frame = 0; frame < 2; ++frame)
            scene.ClearedFrame(black, 1.0f);
        return ReadHalf4(device, *camera.GetCurrentRenderTarget());
    };
    const std::vector<XMFLOAT4> noon = skyAt(12, 12);
    const std::vector<XMFLOAT4> sunset = skyAt(18, 0);
    ASSERT_EQ(noon.size(), size_t(width) * size_t(height));
    ASSERT_EQ(sunset.size(), noon.size());

    const XMFLOAT3 noonHigh = MeanOfRows(noon, width, height, 0.05f, 0.3f);
    EXPECT_GT(noonHigh.z, 1.5f * noonHigh.x) << noonHigh.x << " " << noonHigh.y << " " << noonHigh.z;
    EXPECT_GT(noonHigh.z, 0.1f);
    const XMFLOAT3 noonLow = MeanOfRows(noon, width, height, 0.4f, 0.49f);
    const XMFLOAT3 sunsetLow = MeanOfRows(sunset, width, height, 0.4f, 0.49f);
    EXPECT_GT(sunsetLow.x, sunsetLow.z) << sunsetLow.x << " " << sunsetLow.y << " " << sunsetLow.z;
    EXPECT_GT(sunsetLow.x / sunsetLow.z, 2.0f * noonLow.x / noonLow.z);
    for (const XMFLOAT4& texel : {noon[0], noon.back(), sunset[sunset.size() / 2]})
        EXPECT_TRUE(std::isfinite(texel.x) && std::isfinite(texel.y) && std::isfinite(texel.z));
}

// A camera rendering for a headset runs the chain once per eye, into that eye's own texture: both
// eyes show the same blue noon sky (a chain that kept the first eye's target would leave the second
// eye black and light the first one twice).
TEST(LightScattering, BothEyesOfAHeadsetCameraShowTheScatteredSky)
{
    ASSERT_TRUE(StartWorldTestApplication());
    Configuration::SetFloat("Oculus.PixelDensity", 1.0f);
    OVRSimulatedHeadset::Enable();
    OculusHMDSession::InitializeRuntime();
    {
        OculusHMDSession session;
        ASSERT_TRUE(session.Connect());
        SetClock(12, 12);
        ScatteringScene scene(false, &session);
        D3DClass& device = *Application::GetD3DClass();
        Camera& camera = *scene.camera;
        ASSERT_TRUE(camera.IsStereo());
        const int width = int(camera.GetWidth());
        const int height = int(camera.GetHeight());
        scene.sky->Start();
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        std::vector<XMFLOAT4> eyes[2];
        for (int frame = 0; frame < 2; ++frame)
            for (int eye = 0; eye < 2; ++eye)
            {
                camera.SetEyeIndex(eye);
                scene.ClearedFrame(black, 1.0f);
                eyes[eye] = ReadHalf4(device, *camera.GetCurrentRenderTarget());
            }
        XMFLOAT3 high[2];
        for (int eye = 0; eye < 2; ++eye)
        {
            ASSERT_EQ(eyes[eye].size(), size_t(width) * size_t(height)) << "eye " << eye;
            high[eye] = MeanOfRows(eyes[eye], width, height, 0.05f, 0.3f);
            EXPECT_GT(high[eye].z, 1.5f * high[eye].x) << "eye " << eye << ": " << high[eye].x << " " << high[eye].z;
            EXPECT_GT(high[eye].z, 0.1f) << "eye " << eye;
        }
        EXPECT_NEAR(high[1].z, high[0].z, 0.1f * high[0].z);
    }
    ovr_Shutdown();
    OVRSimulatedHeadset::Disable();
}

// The sun 15 degrees up ahead with a cube of half edge 2 standing 20 m towards it: the camera is in
// the cube's shadow, and a view ray 10 degrees above the sun runs through that shadow for its first
// 2 / sin(10 degrees) = 11.5 m. Forward scattering by aerosols is strong that near the sun, so that
// stretch of missing light shows as a darker shaft around the cube; far from the sun (the top left
// corner) the shadowed start of a ray scatters next to nothing towards the camera.
TEST(LightScattering, ACasterBeforeTheLowSunCastsAShaftIntoTheSky)
{
    ASSERT_TRUE(StartWorldTestApplication());
    SetClock(17, 0);
    ScatteringScene scene;
    D3DClass& device = *Application::GetD3DClass();
    RenderPassManager& scheduler = *Application::GetRenderPassManager();
    Camera& camera = *scene.camera;
    Sun& sun = *scene.sky->GetSun();
    scene.sky->Start();
    scene.sky->Update();
    const XMFLOAT4 toSun = sun.GetDirectionToLight();
    const XMFLOAT3 eye = camera.GetWorldPosition();
    const float kCubeDistance = 20.0f;

    CubeGeometry geometry;
    Renderable cube(MaterialManager::Instance()->Get(L"ShaftCaster"), &geometry,
                    BufferContainerManager::Instance()->Get(L"GOBuf"), std::vector<std::wstring>{L"DefaultRenderPass"});
    cube.SetScale(2.0f);
    scheduler.ClearAutoAssignedLists();
    scheduler.AutoAssign(&cube);

    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    auto frameWithCubeAt = [&](XMFLOAT3 centre)
    {
        cube.SetPosition(centre.x, centre.y, centre.z);
        for (int frame = 0; frame < 2; ++frame)
            scene.ClearedFrame(black, 1.0f, [&] { scheduler.RenderShadowmaps({&sun}, &camera); });
        return ReadHalf4(device, *camera.GetCurrentRenderTarget());
    };
    const std::vector<XMFLOAT4> shaded = frameWithCubeAt(XMFLOAT3(
        eye.x + toSun.x * kCubeDistance, eye.y + toSun.y * kCubeDistance, eye.z + toSun.z * kCubeDistance));
    const std::vector<XMFLOAT4> open = frameWithCubeAt(XMFLOAT3(0.0f, -5000.0f, 0.0f));
    RemoveFromRenderableLists({&cube});
    scheduler.ClearAutoAssignedLists();
    ASSERT_EQ(shaded.size(), open.size());

    // Ten degrees above the sun, in the same vertical plane.
    const float up = std::atan2(toSun.y, std::sqrt(toSun.x * toSun.x + toSun.z * toSun.z)) + XMConvertToRadians(10.0f);
    const float across = std::atan2(toSun.x, toSun.z);
    const XMFLOAT3 aboveSun(eye.x + 1000.0f * std::cos(up) * std::sin(across), eye.y + 1000.0f * std::sin(up),
                            eye.z + 1000.0f * std::cos(up) * std::cos(across));
    const XMINT2 pixel = PixelOf(camera, aboveSun);
    const int width = int(camera.GetWidth());
    ASSERT_TRUE(pixel.x >= 0 && pixel.x < width && pixel.y >= 0 && pixel.y < int(camera.GetHeight()));
    const size_t shaft = size_t(pixel.y) * width + pixel.x;
    EXPECT_LT(shaded[shaft].x, open[shaft].x - 0.02f) << shaded[shaft].x << " against " << open[shaft].x;
    EXPECT_LT(shaded[shaft].z, open[shaft].z) << shaded[shaft].z << " against " << open[shaft].z;
    const size_t corner = size_t(2) * width + 2;
    EXPECT_NEAR(shaded[corner].z, open[corner].z, 0.01f + 1e-3f * open[corner].z);
}

// The marching reads the ray-marched cascades in the air, where no lit surface decides which
// cascade holds a point: the shadow phase leaves no caster out of those, and the sky with a shaft
// comes out the same with the skipping of covered cascades on and off.
TEST(LightScattering, CastersStayInTheCascadesTheMarchingReads)
{
    ASSERT_TRUE(StartWorldTestApplication());
    SetClock(17, 0);
    ScatteringScene scene;
    D3DClass& device = *Application::GetD3DClass();
    RenderPassManager& scheduler = *Application::GetRenderPassManager();
    Camera& camera = *scene.camera;
    Sun& sun = *scene.sky->GetSun();
    EXPECT_EQ(sun.GetFirstCascadeReadElsewhere(), 1);
    scene.sky->Start();
    scene.sky->Update();
    const XMFLOAT4 toSun = sun.GetDirectionToLight();
    const XMFLOAT3 eye = camera.GetWorldPosition();

    // Cubes along the way to the sun, from well inside the first cascade to the third.
    CubeGeometry geometry;
    std::vector<std::unique_ptr<Renderable>> cubes;
    scheduler.ClearAutoAssignedLists();
    for (float distance : {6.0f, 20.0f, 45.0f, 90.0f})
    {
        cubes.push_back(std::make_unique<Renderable>(MaterialManager::Instance()->Get(L"ShaftCaster"), &geometry,
                                                     BufferContainerManager::Instance()->Get(L"GOBuf"),
                                                     std::vector<std::wstring>{L"DefaultRenderPass"}));
        cubes.back()->SetScale(0.05f * distance);
        cubes.back()->SetPosition(eye.x + toSun.x * distance, eye.y + toSun.y * distance, eye.z + toSun.z * distance);
        scheduler.AutoAssign(cubes.back().get());
    }
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    auto image = [&](bool skip)
    {
        scheduler.SetSkipCoveredCascades(skip);
        for (int frame = 0; frame < 2; ++frame)
            scene.ClearedFrame(black, 1.0f, [&] { scheduler.RenderShadowmaps({&sun}, &camera); });
        return ReadHalf4(device, *camera.GetCurrentRenderTarget());
    };
    const std::vector<XMFLOAT4> without = image(false);
    const std::vector<XMFLOAT4> with = image(true);
    scheduler.SetSkipCoveredCascades(true);
    for (const std::unique_ptr<Renderable>& cube : cubes)
        RemoveFromRenderableLists({cube.get()});
    scheduler.ClearAutoAssignedLists();

    ASSERT_EQ(with.size(), without.size());
    int differing = 0;
    for (size_t i = 0; i < with.size(); ++i)
        differing += std::memcmp(&with[i], &without[i], sizeof(XMFLOAT4)) != 0 ? 1 : 0;
    EXPECT_EQ(differing, 0);
}

TEST(LightScattering, AResizeResizesWhatFollowsTheCameraOnly)
{
    ASSERT_TRUE(StartWorldTestApplication());
    ScatteringScene scene;
    Camera& camera = *scene.camera;
    camera.Resize(800, 600);
    UnwrapAndApply* apply = camera.GetComponent<UnwrapAndApply>();
    for (Texture* texture : {apply->GetDepthBreaks(), apply->GetSceneCopy()})
    {
        EXPECT_EQ(texture->GetDesc().Width, 800u);
        EXPECT_EQ(texture->GetDesc().Height, 600u);
    }
    EpipolarCoordinate* epipolar = camera.GetComponent<EpipolarCoordinate>();
    for (Texture* texture : {epipolar->GetCoordinates(), epipolar->GetCameraZ(), epipolar->GetDepthStencil(),
                             scene.sky->GetComponent<DoRayMarch>()->GetTarget()})
    {
        EXPECT_EQ(texture->GetDesc().Width, 1024u);
        EXPECT_EQ(texture->GetDesc().Height, 1024u);
    }
    EXPECT_EQ(camera.GetComponent<SliceEndpoints>()->GetTarget()->GetDesc().Width, 1024u);
}
}   // namespace
