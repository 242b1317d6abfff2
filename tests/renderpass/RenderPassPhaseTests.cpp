// Sorting of the draw list, the shadow-cascade phase, the mirrored render into reflection objects,
// the matrix buffer's light slot, and the messages a broken configuration leaves.
#include <gtest/gtest.h>

#include "core/Configuration.h"
#include "core/Debug.h"
#include "graphics/BufferContainerManager.h"
#include "graphics/CubeGeometry.h"
#include "graphics/D3DClass.h"
#include "graphics/FullScreenQuad.h"
#include "graphics/Material.h"
#include "graphics/MaterialManager.h"
#include "graphics/RenderPass.h"
#include "graphics/RenderPassManager.h"
#include "graphics/Texture.h"
#include "scene/Camera.h"
#include "scene/CascadeLightSource.h"
#include "scene/Renderable.h"
#include "tests/renderpass/RenderPassTestSupport.h"
#include "tests/support/DeviceFixture.h"
#include "tests/support/GpuReadback.h"
#include "world/ReflectionObject.h"

using namespace DirectX;

namespace
{
struct SortCase
{
    const char* name;
    RenderFlag flags;
    bool fartherFirst;
};

class DrawListSorting : public ::testing::TestWithParam<SortCase>
{
};

// A full-screen copy pass into a 4 x 4 target of its own, for the order tests: the renderables
// given to it record the order in which it draws them into drawn.
struct OrderScene
{
    D3DClass* device = RenderPassTestDevice();
    RenderPass pass;
    std::vector<const Transformation*> drawn;

    // False when there is no device or the pass does not build.
    bool Build(const std::wstring& name)
    {
        if (!device)
            return false;
        UseShaderFolders(GameShaderFolder(), TestSourceFolder());
        if (pass.Init(DescribePass(name, L"vsGenerateFullScreenQuad", L"psCopySRVToRTV")) != 0)
            return false;
        pass.AddRenderTarget(MakeColourTarget(name + L"Target", 4, 4));
        return true;
    }

    void Record(std::initializer_list<Renderable*> renderables)
    {
        for (Renderable* r : renderables)
            r->SetShaderConstantsOverride([this](Transformation& t, const Material*) { drawn.push_back(&t); });
    }
};

TEST_P(DrawListSorting, OrdersByDistanceToTheCamera)
{
    OrderScene scene;
    ASSERT_TRUE(scene.Build(L"Sorting"));
    RenderPass& pass = scene.pass;
    std::vector<const Transformation*>& drawn = scene.drawn;

    Camera camera(XMFLOAT3(1.0f, 0.0f, 0.0f), 60.0f, 0.1f, 100.0f, XMFLOAT4(0.0f, 0.0f, 0.0f, 1.0f));
    Renderable nearer(nullptr, nullptr, nullptr, {});
    Renderable farther(nullptr, nullptr, nullptr, {});
    nearer.SetPosition(1.0f, 2.0f, 0.0f);    // 2 from the camera
    farther.SetPosition(1.0f, 0.0f, 5.0f);   // 5 from the camera
    scene.Record({&nearer, &farther});

    const SortCase& c = GetParam();
    const Transformation* first = c.fartherFirst ? static_cast<Transformation*>(&farther) : &nearer;
    const Transformation* second = c.fartherFirst ? static_cast<Transformation*>(&nearer) : &farther;
    // Both starting orders end in the same order, and the list keeps it.
    for (const std::vector<Renderable*>& start :
         {std::vector<Renderable*>{&nearer, &farther}, std::vector<Renderable*>{&farther, &nearer}})
    {
        pass.SetRenderables(start);
        drawn.clear();
        pass.Render(*scene.device, &camera, c.flags);
        ASSERT_EQ(drawn.size(), 2u);
        EXPECT_EQ(drawn[0], first);
        EXPECT_EQ(drawn[1], second);
        EXPECT_EQ(pass.GetRenderables().front(), first);
    }
}

INSTANTIATE_TEST_SUITE_P(Flags, DrawListSorting,
                         ::testing::Values(SortCase{"BackToFront", RenderFlag::RenderSortedBTF, true},
                                           SortCase{"FrontToBack", RenderFlag::RenderSortedFTB, false},
                                           SortCase{"BothMeansBackToFront",
                                                    RenderFlag::RenderSortedBTF | RenderFlag::RenderSortedFTB, true}),
                         [](const ::testing::TestParamInfo<SortCase>& info) { return std::string(info.param.name); });

TEST(RenderPassSorting, WithoutSortFlagsTheListOrderStays)
{
    OrderScene scene;
    ASSERT_TRUE(scene.Build(L"Unsorted"));
    Camera camera(XMFLOAT3(0.0f, 0.0f, 0.0f), 60.0f, 0.1f, 100.0f, XMFLOAT4(0.0f, 0.0f, 0.0f, 1.0f));
    Renderable a(nullptr, nullptr, nullptr, {}), b(nullptr, nullptr, nullptr, {});
    a.SetPosition(0.0f, 0.0f, 2.0f);
    b.SetPosition(0.0f, 0.0f, 5.0f);
    scene.Record({&a, &b});
    scene.pass.SetRenderables({&a, &b});
    scene.pass.Render(*scene.device, &camera, RenderFlag::NoFlags);
    EXPECT_EQ(scene.drawn, (std::vector<const Transformation*>{&a, &b}));
}

TEST(FramePhases, ShadowCascadesAreClearedAndDrawnOnlyWhenEnabled)
{
    auto manager = MakeEngineManager();
    ASSERT_NE(manager, nullptr);
    D3DClass* device = RenderPassTestDevice();
    constexpr UINT kSize = 16;
    Configuration::SetInt("ShadowMap.Resolution", int(kSize));
    Configuration::SetInt("ShadowMap.ShadowCascades", 2);
    CascadeLightSource light(50.0f, kSize, 2, 0, XMFLOAT4(1.0f, 1.0f, 1.0f, 1.0f));
    ASSERT_NE(light.GetShadowMap(), nullptr);
    const Texture& shadowMap = *light.GetShadowMap();
    ASSERT_EQ(shadowMap.depthStencilViews.size(), 2u);
    // Cascade 0 looks at the cube from the front; cascade 1 is moved far to the side.
    const XMMATRIX projection = XMMatrixOrthographicLH(4.0f, 4.0f, 0.1f, 20.0f);
    const XMMATRIX view = XMMatrixLookAtLH(XMVectorSet(0, 0, -5, 1), XMVectorZero(), XMVectorSet(0, 1, 0, 0));
    XMStoreFloat4x4(&light.GetCascades()[0].viewProjection, XMMatrixMultiply(view, projection));
    XMStoreFloat4x4(&light.GetCascades()[1].viewProjection,
                    XMMatrixMultiply(XMMatrixMultiply(XMMatrixTranslation(100.0f, 0.0f, 0.0f), view), projection));

    Material* material = MaterialManager::Instance()->Get(L"ShadowCubeMaterial");
    Renderable cube(material, new CubeGeometry(), BufferContainerManager::Instance()->Get(L"GOBuf"),
                    {L"DefaultRenderPass"});
    manager->ClearAutoAssignedLists();
    manager->AutoAssign(&cube);
    Camera camera(XMFLOAT3(0.0f, 0.0f, -5.0f), 60.0f, 0.1f, 100.0f, XMFLOAT4(0.0f, 0.0f, 0.0f, 1.0f));
    const std::vector<ILight*> lights{&light};

    constexpr uint16_t kMarker = 0x8000;
    for (ID3D11DepthStencilView** view : shadowMap.depthStencilViews)
        device->ClearDepthStencil(view, D3D11_CLEAR_DEPTH, float(kMarker) / 65535.0f);
    Configuration::SetBool("Shadow.Enable", false);
    manager->RenderShadowmaps(lights, &camera);
    for (uint16_t value : ReadDepthSlices(*device, shadowMap))
        ASSERT_EQ(value, kMarker);

    Configuration::SetBool("Shadow.Enable", true);
    manager->RenderShadowmaps(lights, &camera);
    const std::vector<uint16_t> depth = ReadDepthSlices(*device, shadowMap);
    ASSERT_EQ(depth.size(), 2u * kSize * kSize);
    // Cascade 0: the cube in the middle, the cleared far value (0) at the corners.
    EXPECT_GT(depth[(kSize / 2) * kSize + kSize / 2], 0u);
    EXPECT_NE(depth[(kSize / 2) * kSize + kSize / 2], kMarker);
    EXPECT_EQ(depth[0], 0u);
    // Cascade 1 sees nothing but is cleared.
    for (size_t i = kSize * kSize; i < depth.size(); ++i)
        ASSERT_EQ(depth[i], 0u) << i;
    // The phase leaves the main target bound with the main viewport.
    D3D11_VIEWPORT bound{};
    UINT count = 1;
    device->GetDeviceContext()->RSGetViewports(&count, &bound);
    EXPECT_EQ(bound.Width, device->GetMainViewport().Width);
}

// The matrix buffer as the GPU sees it.
std::vector<float> ReadMatrixBuffer(D3DClass& device)
{
    ID3D11Buffer** buffer = device.FindConstantBuffer(L"GOMatrixBuffer");
    return BytesAs<float>(ReadBufferBytes(device, buffer ? *buffer : nullptr));
}

TEST(FramePhases, MatrixBufferCarriesTheLightOnlyWhenGiven)
{
    auto manager = MakeEngineManager();
    ASSERT_NE(manager, nullptr);
    D3DClass* device = RenderPassTestDevice();
    Configuration::SetInt("ShadowMap.Resolution", 8);
    Configuration::SetInt("ShadowMap.ShadowCascades", 1);
    CascadeLightSource light(50.0f, 8, 1, 0, XMFLOAT4(1.0f, 1.0f, 1.0f, 1.0f));
    Camera camera(XMFLOAT3(1.0f, 2.0f, 3.0f), 60.0f, 0.1f, 100.0f, XMFLOAT4(0.0f, 0.0f, 0.0f, 1.0f));
    constexpr size_t kLightOffset = 256 / 4;
    constexpr size_t kPositionOffset = 384 / 4;

    manager->UpdateMatrixBufferWithLight(&camera, &light);
    std::vector<float> withLight = ReadMatrixBuffer(*device);
    ASSERT_EQ(withLight.size(), 432u / 4);
    // The light's matrix (identity so far) is copied as it is.
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ(withLight[kLightOffset + i], (i % 5 == 0) ? 1.0f : 0.0f) << i;
    EXPECT_EQ(withLight[kPositionOffset + 0], 1.0f);
    EXPECT_EQ(withLight[kPositionOffset + 1], 2.0f);
    EXPECT_EQ(withLight[kPositionOffset + 2], 3.0f);

    manager->UpdateMatrixBuffer(&camera);
    std::vector<float> withoutLight = ReadMatrixBuffer(*device);
    ASSERT_EQ(withoutLight.size(), 432u / 4);
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ(withoutLight[kLightOffset + i], 0.0f) << i;

    // A shadow cascade writes its matrix, its inverse and the position, nothing else.
    XMFLOAT4X4 cascade;
    XMStoreFloat4x4(&cascade, XMMatrixScaling(2.0f, 2.0f, 2.0f));
    manager->UpdateShadowMatrixBuffer(XMFLOAT3(4.0f, 5.0f, 6.0f), cascade);
    std::vector<float> shadow = ReadMatrixBuffer(*device);
    ASSERT_EQ(shadow.size(), 432u / 4);
    EXPECT_EQ(shadow[0], 2.0f);
    EXPECT_EQ(shadow[16], 0.5f);
    for (size_t i = 128 / 4; i < kPositionOffset; ++i)
        ASSERT_EQ(shadow[i], 0.0f) << i;
    EXPECT_EQ(shadow[kPositionOffset + 2], 6.0f);
    for (size_t i = 400 / 4; i < shadow.size(); ++i)
        ASSERT_EQ(shadow[i], 0.0f) << i;
}

TEST(FramePhases, NormalPassesDrawMirroredIntoEveryReflectionObject)
{
    auto manager = MakeEngineManager();
    ASSERT_NE(manager, nullptr);
    D3DClass* device = RenderPassTestDevice();

    // A normal-bucket pass that copies a green texture over whatever target is bound.
    RenderPassInit description = DescribePass(L"ReflectedCopy", L"vsGenerateFullScreenQuad", L"psCopySRVToRTV");
    description.RenderPassBucket = RenderPassBucket::NormalRender;
    RenderPass* pass = manager->CreateRenderPass(description);
    ASSERT_TRUE(pass->AreShadersCreated() && pass->AreStatesCreated());
    pass->DisableAutoAssign();
    Texture* source = MakeColourTarget(L"ReflectedSource", 8, 8);
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    device->ClearRenderTarget(*source, green);
    Material* material = MaterialManager::Instance()->Get(L"ReflectedCopyMaterial");
    material->SetTextures(16, {source});
    material->AddSampler(manager->GetCopySampler());
    Renderable quad(material, new FullScreenQuad(), nullptr, {});
    pass->AddRenderable(&quad);
    std::vector<bool> reflecting;
    pass->SetRenderCallback([&reflecting](RenderPass&, Camera* camera)
                            { reflecting.push_back(camera->IsReflecting()); });

    Camera camera(XMFLOAT3(0.0f, 0.0f, -5.0f), 60.0f, 0.1f, 100.0f, XMFLOAT4(0.0f, 0.0f, 0.0f, 1.0f));
    // This scheduler is not the application's: the object is added to it by hand.
    ReflectionObject reflection(&camera);
    manager->AddReflectionObject(&reflection);
    Texture* reflex = reflection.GetReflexTexture();
    ASSERT_NE(reflex, nullptr);

    manager->Render(&camera, {});
    // Once for the camera, once mirrored for the reflection object; the flag is off again after.
    EXPECT_EQ(reflecting, (std::vector<bool>{false, true}));
    EXPECT_FALSE(camera.IsReflecting());
    const std::vector<XMFLOAT4> texels = ReadHalf4(*device, *reflex);
    ASSERT_EQ(texels.size(), size_t(camera.GetWidth() * camera.GetHeight()));
    for (const XMFLOAT4& texel : texels)
        ASSERT_TRUE(texel.x == 0.0f && texel.y == 1.0f && texel.z == 0.0f && texel.w == 1.0f);
}

TEST(FramePhases, BrokenBlocksAndShadersLeaveExactlyTheirWarnings)
{
    LogCapture log("renderpass_badblocks");
    ASSERT_NE(RenderPassTestDevice(), nullptr);
    const int warnings = Debug::GetWarningCount();
    auto manager = MakeManager(StringToWString(std::string(ENGINE_SOURCE_DIR) + "/tests/data/renderpass/Config/"),
                               L"badblocks.cfg");
    ASSERT_NE(manager, nullptr);
    for (const char* key : {"Broken.MissingFile", "Broken.BrokenSource", "Broken.NoShaders"})
        manager->CreateRenderPass(Configuration::GetComplexType<RenderPassInit>(key, RenderPassInit()));

    // Each text with the number of times it must be warned about. The missing primitives block
    // gives a pass from the default description, which has no vertex shader.
    const std::vector<std::pair<std::string, int>> expected = {
        {"Could not resolve reference to: NoSuchShaders", 1},
        {"Could not parse RenderPassBucket sometimes", 1},
        {"Could not find complex type with key: PrimitivesRenderpass.PrimitivesRenderpass", 1},
        {"Failed loading shader vsNotThere", 1},
        {"Failed compiling shader " + WStringToString(TestSourceFolder()) + "psBroken.hlsl", 1},
        {"Can't create render pass (no compute shader) without vertex shader", 2},
    };
    const std::string errors = log.Read("errors");
    int total = 0;
    for (const auto& [text, times] : expected)
    {
        int found = 0;
        for (size_t at = errors.find(text); at != std::string::npos; at = errors.find(text, at + 1))
            ++found;
        EXPECT_EQ(found, times) << text << "\n" << errors;
        total += times;
    }
    EXPECT_NE(errors.find("undefinedSymbol"), std::string::npos) << errors;
    // Nothing else was warned about.
    EXPECT_EQ(Debug::GetWarningCount() - warnings, total) << errors;

    // The broken passes are registered all the same and draw nothing.
    for (const wchar_t* name : {L"MissingFile", L"BrokenSource", L"NoShaders"})
    {
        RenderPass* pass = manager->GetRenderPass(name);
        ASSERT_NE(pass, nullptr) << WStringToString(name);
        EXPECT_FALSE(pass->AreShadersCreated()) << WStringToString(name);
    }
}
}   // namespace
