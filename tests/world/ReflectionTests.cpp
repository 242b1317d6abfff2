// Planar reflection: the reflection objects with their textures and shared passes, the reflective
// floor material, and a scene drawn through the normal phase and the reflective-floor phase with
// reflections on and off, read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/Application.h"
#include "core/Configuration.h"
#include "graphics/BufferContainerManager.h"
#include "graphics/CubeGeometry.h"
#include "graphics/D3DClass.h"
#include "graphics/Material.h"
#include "graphics/MaterialManager.h"
#include "graphics/QuadGeometry.h"
#include "graphics/RenderPass.h"
#include "graphics/RenderPassManager.h"
#include "graphics/Texture.h"
#include "graphics/TextureManager.h"
#include "scene/Camera.h"
#include "scene/CascadeLightSource.h"
#include "scene/PhongShading.h"
#include "scene/Renderable.h"
#include "tests/support/GpuReadback.h"
#include "tests/support/TestSupport.h"
#include "tests/world/CubeOverFloorScene.h"
#include "tests/world/WorldTestEnvironment.h"
#include "world/ReflectionObject.h"
#include "world/Reflective.h"

using namespace DirectX;

namespace
{
// Tests planar reflection from the outside: ReflectionObject instances take indices from a static
// counter and register their own material, reflex texture and render target under names carrying
// that index, while the first one creates the compositing and floor passes that all later ones
// share. The Reflective material binds a placeholder shadow map until a light's map is set, which
// also adds samplers. A fixture builds a red cube over a grey floor and renders frames through the
// scheduler's normal phase and its reflective-floor phase. It then reads back the reflex texture
// and the camera target to find where the mirrored cube shows, with reflections on and off.
std::unique_ptr<Camera> MakeReflectionCamera(XMFLOAT3 position, float pitch)
{
    auto camera = std::make_unique<Camera>(position, 60.0f, 0.1f, 100.0f, XMFLOAT4(0.0f, 0.0f, 0.0f, 1.0f));
    // Pitch is a rotation about x, so a positive value tilts the view downwards; PreRender runs
    // after it so the matrices it prepares include the rotation.
    camera->SetRotation(XMQuaternionRotationRollPitchYaw(pitch, 0.0f, 0.0f));
    camera->PreRender();
    return camera;
}

size_t PassCount()
{
    // Counts every pass the scheduler holds, so a rise of exactly two after the first object shows
    // how many passes construction created.
    return Application::GetRenderPassManager()->GetAllPasses().size();
}

std::vector<Renderable*> DrawList(RenderPass* pass)
{
    // A null pass gives an empty list, so a missing pass fails the comparison instead of
    // dereferencing null.
    return pass ? pass->GetRenderables() : std::vector<Renderable*>{};
}

TEST(ReflectionObject, CountsFromZeroAndOnlyTheFirstMakesTheSharedPasses)
{
    ASSERT_TRUE(StartWorldTestApplication());
    RenderPassManager* scheduler = Application::GetRenderPassManager();
    auto camera = MakeReflectionCamera(XMFLOAT3(0.0f, 1.0f, -4.0f), 0.0f);
    const D3D11_TEXTURE2D_DESC cameraDesc = camera->GetCurrentRenderTarget()->GetDesc();
    // Both are static, so this test expects no ReflectionObject to have been made in the process
    // before it starts.
    ASSERT_EQ(ReflectionObject::GetCounter(), 0);
    ASSERT_EQ(ReflectionObject::GetCompositePass(), nullptr);
    const size_t passesBefore = PassCount();

    ReflectionObject first(camera.get());
    EXPECT_EQ(first.GetIndex(), 0);
    EXPECT_EQ(PassCount(), passesBefore + 2);
    RenderPass* composite = ReflectionObject::GetCompositePass();
    RenderPass* surface = ReflectionObject::GetSurfacePass();
    ASSERT_NE(composite, nullptr);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(composite->GetName(), L"ReflectiveRenderPass");
    EXPECT_EQ(surface->GetName(), L"ReflectiveFloorPass");
    for (RenderPass* pass : {composite, surface})
        EXPECT_TRUE(pass->AreShadersCreated() && pass->AreStatesCreated()) << WStringToString(pass->GetName());
    EXPECT_EQ(scheduler->GetRenderPass(L"ReflectiveFloorPass"), surface);

    struct Named
    {
        const wchar_t* name;
        Texture* texture;
    };
    // Both per-object textures are found under their indexed names and copy the camera target's
    // size, format and bind flags, so the reflection can be laid over the image pixel for pixel.
    for (const Named& n :
         {Named{L"ReflexTexture0", first.GetReflexTexture()}, Named{L"ReflectionRTV0", first.GetRenderTarget()}})
    {
        ASSERT_NE(n.texture, nullptr) << WStringToString(n.name);
        EXPECT_EQ(TextureManager::Instance()->Get(n.name), n.texture);
        const D3D11_TEXTURE2D_DESC desc = n.texture->GetDesc();
        EXPECT_EQ(desc.Width, cameraDesc.Width);
        EXPECT_EQ(desc.Height, cameraDesc.Height);
        EXPECT_EQ(desc.Format, cameraDesc.Format);
        EXPECT_EQ(desc.BindFlags, cameraDesc.BindFlags);
        EXPECT_TRUE(n.texture->IsValid());
    }
    const D3D11_VIEWPORT viewport = first.GetRenderTarget()->GetViewport();
    EXPECT_EQ(viewport.Width, float(cameraDesc.Width));
    EXPECT_EQ(viewport.Height, float(cameraDesc.Height));
    EXPECT_EQ(viewport.MaxDepth, 1.0f);
    Material* material = MaterialManager::Instance()->Get(L"Reflection0");
    EXPECT_EQ(first.GetMaterial(), material);
    // The material samples the reflex texture first and the render target second, through a single
    // pixel-stage sampler.
    EXPECT_EQ(material->GetTextures(Material::PixelStage),
              (std::vector<Texture*>{first.GetReflexTexture(), first.GetRenderTarget()}));
    ASSERT_EQ(material->GetSamplers(Material::PixelStage).size(), 1u);
    EXPECT_EQ(first.GetBufferContainer(), BufferContainerManager::Instance()->Get(L"ReflBuffer"));
    // The object asks for no pass by name; the compositing pass lists it directly, as the
    // draw-list checks below show.
    EXPECT_TRUE(first.GetRenderPassNames().empty());

    {
        // Kept in an inner scope so its destructor runs before the checks that follow the block.
        ReflectionObject second(camera.get());
        RemoveFromRenderableLists({&second});
        EXPECT_EQ(second.GetIndex(), 1);
        EXPECT_EQ(second.GetMaterial(), MaterialManager::Instance()->Get(L"Reflection1"));
        EXPECT_EQ(second.GetReflexTexture(), TextureManager::Instance()->Get(L"ReflexTexture1"));
        EXPECT_EQ(second.GetRenderTarget(), TextureManager::Instance()->Get(L"ReflectionRTV1"));
        EXPECT_NE(second.GetRenderTarget(), first.GetRenderTarget());
        // No further passes: both objects share the first one's.
        EXPECT_EQ(PassCount(), passesBefore + 2);
        EXPECT_EQ(ReflectionObject::GetCompositePass(), composite);
        EXPECT_EQ(ReflectionObject::GetSurfacePass(), surface);
        EXPECT_EQ(DrawList(composite), (std::vector<Renderable*>{&first, &second}));
        EXPECT_EQ(scheduler->GetReflectionObjects(), (std::vector<ReflectionObject*>{&first, &second}));
    }
    // A deleted object leaves the scheduler and the compositing pass.
    EXPECT_EQ(scheduler->GetReflectionObjects(), (std::vector<ReflectionObject*>{&first}));
    EXPECT_EQ(DrawList(composite), (std::vector<Renderable*>{&first}));
    // The counter counts creations, not live objects: it stays at 2 after the second is deleted,
    // so the next object would get index 2.
    EXPECT_EQ(ReflectionObject::GetCounter(), 2);
    RemoveFromRenderableLists({&first});
}

TEST(ReflectionObject, ASurfaceAddedTwiceIsDrawnTwice)
{
    ASSERT_TRUE(StartWorldTestApplication());
    auto camera = MakeReflectionCamera(XMFLOAT3(0.0f, 1.0f, -4.0f), 0.0f);
    ReflectionObject reflection(camera.get());
    QuadGeometry quad;
    Reflective floorMaterial;
    Renderable floor(&floorMaterial, &quad, BufferContainerManager::Instance()->Get(L"GOBuf"), {});
    int draws = 0;
    // The override stands in for setting the floor's constants and runs once per draw, so it
    // counts draws.
    floor.SetShaderConstantsOverride([&draws](Transformation&, const Material*) { ++draws; });
    reflection.AddSurface(&floor);
    // Adding the same surface twice keeps both entries; nothing removes duplicates, and the floor
    // phase draws each entry.
    reflection.AddSurface(&floor);
    EXPECT_EQ(reflection.GetSurfaces(), (std::vector<Renderable*>{&floor, &floor}));
    camera->PreRender();
    Application::GetRenderPassManager()->RenderReflectiveFloor(camera.get());
    EXPECT_EQ(draws, 2);
    RemoveFromRenderableLists({&reflection, &floor});
}

TEST(Reflective, BindsThePlaceholderUntilALightsShadowMapIsSet)
{
    ASSERT_TRUE(StartWorldTestApplication());
    Reflective material;
    // The material fixes its own pass, and the renderable's requested DefaultRenderPass gives way
    // to it, as the next check shows.
    EXPECT_EQ(material.GetRenderPasses(), (std::vector<std::wstring>{L"ReflectiveFloorPass"}));
    QuadGeometry quad;
    Renderable floor(&material, &quad, BufferContainerManager::Instance()->Get(L"GOBuf"), {L"DefaultRenderPass"});
    EXPECT_EQ(floor.GetRenderPassNames(), (std::vector<std::wstring>{L"ReflectiveFloorPass"}));
    auto& registry = PhongShading::GetRegistry();
    EXPECT_NE(std::find(registry.begin(), registry.end(), &material), registry.end());

    Texture* white = TextureManager::Instance()->Get(L"defaultWhite.dds");
    Texture* normals = TextureManager::Instance()->Get(L"dummyNormalMap.dds");
    EXPECT_TRUE(white->IsValid());
    Texture* placeholder = TextureManager::Instance()->Get(L"FullLightMap");
    ASSERT_TRUE(placeholder->IsValid());
    // Pixel slots in order: white diffuse, placeholder shadow map in slot 1, dummy normal map,
    // white again.
    EXPECT_EQ(material.GetTextures(Material::PixelStage), (std::vector<Texture*>{white, placeholder, normals, white}));
    ASSERT_EQ(material.GetSamplers(Material::PixelStage).size(), 1u);
    D3D11_SAMPLER_DESC diffuse{};
    (*material.GetSamplers(Material::PixelStage)[0])->GetDesc(&diffuse);
    EXPECT_EQ(diffuse.Filter, D3D11_FILTER_MIN_MAG_MIP_LINEAR);
    EXPECT_EQ(diffuse.AddressU, D3D11_TEXTURE_ADDRESS_WRAP);
    // No stage other than the pixel stage gets textures.
    for (uint32_t stage : {1u, 2u, 4u, 8u})
        EXPECT_TRUE(material.GetTextures(stage).empty()) << stage;

    // The placeholder is shaped like a light's shadow map: one zeroed slice per cascade.
    D3D11_SHADER_RESOURCE_VIEW_DESC view{};
    (*placeholder->GetShaderResourceView())->GetDesc(&view);
    // Texture array format follows ShadowMap.Use32Bit, its slice count the cascade count and its
    // width the shadow resolution, so a light's map can later replace it in the same slot.
    EXPECT_EQ(view.ViewDimension, D3D11_SRV_DIMENSION_TEXTURE2DARRAY);
    EXPECT_EQ(view.Format,
              Configuration::GetBool("ShadowMap.Use32Bit", false) ? DXGI_FORMAT_R32_FLOAT : DXGI_FORMAT_R16_UNORM);
    EXPECT_EQ(int(view.Texture2DArray.ArraySize), Configuration::GetInt("ShadowMap.ShadowCascades", 0));
    EXPECT_EQ(int(placeholder->GetDesc().Width), Configuration::GetInt("ShadowMap.Resolution", 0));

    // A second material reuses the same placeholder.
    Reflective second;
    EXPECT_EQ(second.GetTextures(Material::PixelStage)[1], placeholder);
    EXPECT_EQ(Reflective::GetFullLightMap(), placeholder);

    CascadeLightSource light(50.0f, 256, 4, 0, XMFLOAT4(1.0f, 1.0f, 1.0f, 1.0f));
    ASSERT_NE(light.GetShadowMap(), nullptr);
    // Setting the light swaps slot 1 for its shadow map and grows the samplers from one to three;
    // the third is a clamped comparison sampler using GREATER.
    material.SetShadowMap(&light);
    EXPECT_EQ(material.GetTextures(Material::PixelStage),
              (std::vector<Texture*>{white, light.GetShadowMap(), normals, white}));
    ASSERT_EQ(material.GetSamplers(Material::PixelStage).size(), 3u);
    D3D11_SAMPLER_DESC comparison{};
    (*material.GetSamplers(Material::PixelStage)[2])->GetDesc(&comparison);
    EXPECT_EQ(comparison.Filter, D3D11_FILTER_COMPARISON_MIN_MAG_MIP_LINEAR);
    EXPECT_EQ(comparison.ComparisonFunc, D3D11_COMPARISON_GREATER);
    EXPECT_EQ(comparison.AddressU, D3D11_TEXTURE_ADDRESS_CLAMP);
    // Binding again gives the same lists.
    material.BindResources();
    EXPECT_EQ(material.GetSamplers(Material::PixelStage).size(), 3u);
    RemoveFromRenderableLists({&floor});
}

// A red cube above a grey floor that is the reflection's surface, seen from above and in front.
class ReflectedScene : public ::testing::Test, protected CubeOverFloorScene
{
protected:
    void SetUp() override
    {
        // From (0, 3, -6) a pitch of atan2(3, 6), about 0.464 rad, points the view along (0,
        // -0.447, 0.894), straight at the origin.
        ASSERT_TRUE(StartCubeOverFloorScene(XMFLOAT3(0.0f, 3.0f, -6.0f), std::atan2(3.0f, 6.0f)));
        cubeMaterial = MaterialManager::Instance()->Get(L"ReflectedSceneCube");
        cubeMaterial->SetColor(1.0f, 0.0f, 0.0f, 1.0f);
        // Ambient only, with a specular highlight too narrow to show.
        cubeMaterial->SetShadingParameters(0.0f, 1.0f, 200.0f);
        BuildCubeOverFloor(*camera, *scheduler, cubeMaterial, XMFLOAT3(0.0f, 1.5f, 0.0f), 0.5f, 20.0f);
        floorMaterial->SetColor(0.1f, 0.1f, 0.1f, 1.0f);
        floorMaterial->SetShadingParameters(0.4f, 0.8f, 6.0f);
    }

    void TearDown() override { ReleaseCubeOverFloor(scheduler); }

    // One eye of a frame: clear, matrices, the normal phase with reflections, the floor phase.
    void RenderFrame()
    {
        // Order matters: the camera's matrices first, then the clear and the matrix upload, so
        // each phase draws with this frame's view.
        camera->PreRender();
        scheduler->ClearCameraTarget(camera.get());
        scheduler->UpdateMatrixBuffer(camera.get());
        scheduler->PreRender(camera.get());
        scheduler->Render(camera.get(), {});
        // The floor phase comes after the normal phase, which the assertion message in the first
        // scene test names as where the floor's pass draws.
        scheduler->RenderReflectiveFloor(camera.get());
    }

    XMFLOAT4 At(const std::vector<XMFLOAT4>& texels, XMINT2 pixel) const
    {
        // Row-major index: for a width of 800, pixel (10, 2) is texel 2 * 800 + 10 = 1610; size_t
        // keeps the product from overflowing int.
        return texels[size_t(pixel.y) * size_t(camera->GetWidth()) + size_t(pixel.x)];
    }

    Material* cubeMaterial = nullptr;
};

bool IsGrey(const XMFLOAT4& c)
{
    // Grey means the three colour channels lie within 0.02 of each other; alpha is not compared.
    return std::fabs(c.x - c.y) < 0.02f && std::fabs(c.y - c.z) < 0.02f;
}

TEST_F(ReflectedScene, TheMirroredCubeShowsInTheReflectionAndOnTheFloor)
{
    // Bucket 2 is taken as the normal phase, and the floor's pass must be listed in it.
    const auto& normal = scheduler->GetBucket(2);
    ASSERT_TRUE(std::any_of(normal.begin(), normal.end(),
                            [](const RenderPassManager::BucketEntry& entry)
                            { return entry.pass == ReflectionObject::GetSurfacePass(); }))
        << "the floor's pass draws in the normal phase";
    // Two frames: the second starts with the first one's reflection textures still bound for reading.
    RenderFrame();
    RenderFrame();

    // The mirror puts the cube at y = -1.5: below the floor on screen, where the real one is not.
    const XMINT2 mirrored = PixelOf(*camera, XMFLOAT3(0.0f, -1.5f, 0.0f));
    const XMINT2 real = PixelOf(*camera, XMFLOAT3(0.0f, 1.5f, 0.0f));
    const XMINT2 bareFloor = PixelOf(*camera, XMFLOAT3(2.5f, 0.0f, -2.0f));
    // More than four pixels apart on screen, so the samples at the mirrored and the real position
    // cannot fall on the same texels.
    ASSERT_GT(mirrored.y, real.y + 4);

    const std::vector<XMFLOAT4> reflex = ReadHalf4(*device, *reflection->GetReflexTexture());
    const XMFLOAT4 mirroredCube = At(reflex, mirrored);
    // Alpha marks coverage in the reflex texture: 1 where the mirrored cube drew, 0 where nothing
    // did.
    EXPECT_EQ(mirroredCube.w, 1.0f);
    EXPECT_GT(mirroredCube.x, 0.5f);
    EXPECT_LT(mirroredCube.y, 0.05f);
    // Nothing else in the mirrored scene: not the real cube's place, not the floor (seen from below).
    EXPECT_EQ(At(reflex, real).w, 0.0f);
    EXPECT_EQ(At(reflex, bareFloor).w, 0.0f);

    const std::vector<XMFLOAT4> image = ReadHalf4(*device, *camera->GetCurrentRenderTarget());
    const XMFLOAT4 floorColour = At(image, bareFloor);
    EXPECT_TRUE(IsGrey(floorColour));
    EXPECT_GT(floorColour.x, 0.05f);
    const XMFLOAT4 reflected = At(image, mirrored);
    // The floor there takes on the cube's red, about as much as it reflects.
    EXPECT_GT(reflected.x, floorColour.x + 0.15f);
    // Where the floor reflects pure red, its own green falls by about 30 percent: a floor green of
    // 0.1 should read near 0.07, within 0.03.
    EXPECT_NEAR(reflected.y, floorColour.y * (1.0f - 0.3f), 0.03f);
    const XMFLOAT4 cubeColour = At(image, real);
    EXPECT_GT(cubeColour.x, 0.9f);
    EXPECT_LT(cubeColour.y, 0.05f);
}

TEST_F(ReflectedScene, WithReflectionsOffOnlyTheSurfacesAreDrawn)
{
    // A marker colour that only a mirrored render would replace.
    const float marker[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    // Blue 1 is a marker; any drawing into the reflex texture while reflections are off would
    // change it.
    device->ClearRenderTarget(*reflection->GetReflexTexture(), marker);
    scheduler->SetReflectionsEnabled(false);
    RenderFrame();
    EXPECT_FALSE(camera->IsReflecting());

    // Every texel must still hold the marker's blue, so nothing was rendered into the reflex
    // texture.
    for (const XMFLOAT4& texel : ReadHalf4(*device, *reflection->GetReflexTexture()))
        ASSERT_EQ(texel.z, 1.0f);
    const std::vector<XMFLOAT4> image = ReadHalf4(*device, *camera->GetCurrentRenderTarget());
    const XMFLOAT4 underCube = At(image, PixelOf(*camera, XMFLOAT3(0.0f, -1.5f, 0.0f)));
    const XMFLOAT4 bareFloor = At(image, PixelOf(*camera, XMFLOAT3(2.5f, 0.0f, -2.0f)));
    EXPECT_TRUE(IsGrey(underCube));
    EXPECT_TRUE(IsGrey(bareFloor));
    EXPECT_GT(underCube.x, 0.05f);
    EXPECT_GT(At(image, PixelOf(*camera, XMFLOAT3(0.0f, 1.5f, 0.0f))).x, 0.9f);

    // Switched on again, the same scene reflects.
    scheduler->SetReflectionsEnabled(true);
    RenderFrame();
    const std::vector<XMFLOAT4> reflectedImage = ReadHalf4(*device, *camera->GetCurrentRenderTarget());
    // The same pixel below the floor must gain more than 0.15 of red over the frame drawn with
    // reflections off.
    EXPECT_GT(At(reflectedImage, PixelOf(*camera, XMFLOAT3(0.0f, -1.5f, 0.0f))).x, underCube.x + 0.15f);
}
}   // namespace
