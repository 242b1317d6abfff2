// Cascaded shadows on the GPU: a cube above the reflective floor under a fixed light. The floor is
// read back and compared with the cube's shadow as the light projects it onto the floor plane:
// darker inside that outline, lit outside; with shadows off the whole floor is lit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/Application.h"
#include "core/Configuration.h"
#include "graphics/BufferContainerManager.h"
#include "graphics/CubeGeometry.h"
#include "graphics/D3DClass.h"
#include "graphics/FrameProfiler.h"
#include "graphics/MaterialManager.h"
#include "graphics/RenderPass.h"
#include "graphics/QuadGeometry.h"
#include "graphics/RenderPassManager.h"
#include "graphics/Texture.h"
#include "graphics/TextureManager.h"
#include "scene/Camera.h"
#include "scene/CascadeLightSource.h"
#include "scene/PhongShading.h"
#include "scene/Renderable.h"
#include "tests/support/GpuReadback.h"
#include "tests/world/CubeOverFloorScene.h"
#include "tests/world/WorldTestEnvironment.h"
#include "world/ReflectionObject.h"
#include "world/Reflective.h"
#include "world/SunLightBuffer.h"

using namespace DirectX;

namespace
{
// The floor: grey 0.5, weights 0.8 diffuse and 0.2 ambient, a highlight too narrow to show.
constexpr float kFloorGrey = 0.5f;
constexpr float kDiffuseWeight = 0.8f;
constexpr float kAmbientWeight = 0.2f;
const XMFLOAT3 kLightDirection(0.5f, -1.0f, 0.3f);
// The cube's centre and half edge (the cube geometry spans -1 to 1).
const XMFLOAT3 kCubeCentre(0.0f, 1.5f, 0.0f);
constexpr float kCubeHalfEdge = 0.75f;
constexpr uint32_t kShadowResolution = 512;
// White direct light, and the sun's ambient colour that lights as 1 (the full daytime ambient,
// "Sun.LightColor.AmbientDay" at its largest channel): the ambient weight alone then sets the shade.
const XMFLOAT3 kUnitAmbient(0.15f, 0.15f, 0.15f);

// Signed distance in pixels from a convex polygon's outline (counter-clockwise or clockwise), positive inside.
float DistanceInside(const std::vector<XMFLOAT2>& hull, float x, float y)
{
    float inside = 1e30f;
    float area = 0.0f;
    for (size_t i = 0; i < hull.size(); ++i)
    {
        const XMFLOAT2 a = hull[i], b = hull[(i + 1) % hull.size()];
        area += a.x * b.y - b.x * a.y;
    }
    const float orientation = area >= 0.0f ? 1.0f : -1.0f;
    for (size_t i = 0; i < hull.size(); ++i)
    {
        const XMFLOAT2 a = hull[i], b = hull[(i + 1) % hull.size()];
        const float ex = b.x - a.x, ey = b.y - a.y;
        const float length = std::sqrt(ex * ex + ey * ey);
        if (length == 0.0f)
            continue;
        inside = std::min(inside, orientation * (ex * (y - a.y) - ey * (x - a.x)) / length);
    }
    return inside;
}

std::vector<XMFLOAT2> ConvexHull(std::vector<XMFLOAT2> points)
{
    std::sort(points.begin(), points.end(),
              [](const XMFLOAT2& a, const XMFLOAT2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    auto cross = [](const XMFLOAT2& o, const XMFLOAT2& a, const XMFLOAT2& b)
    { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
    std::vector<XMFLOAT2> hull(2 * points.size());
    size_t k = 0;
    for (size_t i = 0; i < points.size(); ++i)
    {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    for (size_t i = points.size() - 1, t = k + 1; i > 0; --i)
    {
        while (k >= t && cross(hull[k - 2], hull[k - 1], points[i - 1]) <= 0)
            --k;
        hull[k++] = points[i - 1];
    }
    hull.resize(k - 1);
    return hull;
}

// Draws of the default pass into the shadow cascades and into the camera in one frame, counted by
// a profiler installed for that frame.
struct FrameDraws
{
    double shadow = 0.0;
    double scene = 0.0;
};

class ShadowScene : public ::testing::Test, protected CubeOverFloorScene
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartCubeOverFloorScene(XMFLOAT3(0.0f, 7.0f, -7.0f), XM_PI / 4));
        shadowsWereOn = Configuration::GetBool("Shadow.Enable", false);
        configuredResolution = Configuration::GetInt("ShadowMap.Resolution", 0);
        Configuration::SetBool("Shadow.Enable", true);
        // The light's array takes its size from the configuration, its fitting from the argument.
        Configuration::SetInt("ShadowMap.Resolution", int(kShadowResolution));

        scheduler->SetReflectionsEnabled(false);

        light = std::make_unique<CascadeLightSource>(115.0f, kShadowResolution, 4, 0, XMFLOAT4(1, 1, 1, 1));
        ASSERT_NE(light->GetShadowMap(), nullptr);
        Aim();
        ASSERT_NE(SunLightBuffer::Attach(), nullptr);

        cubeMaterial = CreatePhongMaterial(L"ShadowCasterCube");
        cubeMaterial->SetColor(1.0f, 0.0f, 0.0f, 1.0f);
        cubeMaterial->SetShadowMap(light.get());
        BuildCubeOverFloor(*camera, *scheduler, cubeMaterial, kCubeCentre, kCubeHalfEdge, 30.0f);
        floorMaterial->SetColor(kFloorGrey, kFloorGrey, kFloorGrey, 1.0f);
        floorMaterial->SetShadingParameters(kDiffuseWeight, kAmbientWeight, 400.0f);
        floorMaterial->SetShadowMap(light.get());
    }

    void TearDown() override
    {
        // Materials made by later tests start without a light again.
        PhongShading::ReceiveShadowsFrom(nullptr);
        ReleaseCubeOverFloor(scheduler);
        Configuration::SetBool("Shadow.Enable", shadowsWereOn);
        Configuration::SetInt("ShadowMap.Resolution", configuredResolution);
    }

    void Aim()
    {
        XMFLOAT3 d;
        XMStoreFloat3(&d, XMVector3Normalize(XMLoadFloat3(&kLightDirection)));
        light->SetDirection(d);
        light->SetDirectionToLight(XMFLOAT4(-d.x, -d.y, -d.z, 0.0f));
    }

    // One eye of a frame in the main loop's order, the light refitted first as its owner would.
    void RenderFrame()
    {
        camera->PreRender();
        light->UpdateCascades(*camera);
        SunLightBuffer::Upload(*light, XMFLOAT3(1, 1, 1), kUnitAmbient);
        scheduler->ClearCameraTarget(camera.get());
        scheduler->RenderShadowmaps({light.get()}, camera.get());
        scheduler->UpdateMatrixBufferWithLight(camera.get(), light.get());
        scheduler->PreRender(camera.get());
        scheduler->Render(camera.get(), {light.get()});
        scheduler->RenderReflectiveFloor(camera.get());
    }

    // One frame with a profiler installed for it.
    FrameDraws ProfiledFrame()
    {
        FrameProfiler profiler(nullptr, nullptr);
        FrameProfiler::Install(&profiler);
        profiler.BeginFrame();
        RenderFrame();
        profiler.EndFrame();
        FrameProfiler::Install(nullptr);
        FrameDraws draws;
        for (const FrameProfiler::Phase& phase : profiler.GetPhases())
        {
            if (phase.path.rfind(L"RenderShadowmaps", 0) == 0)
                draws.shadow += phase.draws;
            if (phase.path == L"Render/DefaultRenderPass")
                draws.scene += phase.draws;
        }
        return draws;
    }

    XMFLOAT2 ScreenOf(XMFLOAT3 point) const
    {
        const XMVECTOR clip = XMVector3TransformCoord(XMLoadFloat3(&point), camera->GetViewProjection());
        return XMFLOAT2((XMVectorGetX(clip) * 0.5f + 0.5f) * camera->GetWidth(),
                        (0.5f - XMVectorGetY(clip) * 0.5f) * camera->GetHeight());
    }

    // The cube's outline on screen, and its shadow's: each corner moved along the light onto y = 0.
    void Outlines(std::vector<XMFLOAT2>& cubeOutline, std::vector<XMFLOAT2>& shadowOutline) const
    {
        const XMVECTOR d = XMVector3Normalize(XMLoadFloat3(&kLightDirection));
        std::vector<XMFLOAT2> cubePoints, shadowPoints;
        for (int corner = 0; corner < 8; ++corner)
        {
            const XMFLOAT3 c(kCubeCentre.x + ((corner & 1) ? kCubeHalfEdge : -kCubeHalfEdge),
                             kCubeCentre.y + ((corner & 2) ? kCubeHalfEdge : -kCubeHalfEdge),
                             kCubeCentre.z + ((corner & 4) ? kCubeHalfEdge : -kCubeHalfEdge));
            cubePoints.push_back(ScreenOf(c));
            const float t = c.y / -XMVectorGetY(d);
            shadowPoints.push_back(ScreenOf(XMFLOAT3(c.x + XMVectorGetX(d) * t, 0.0f, c.z + XMVectorGetZ(d) * t)));
        }
        cubeOutline = ConvexHull(cubePoints);
        shadowOutline = ConvexHull(shadowPoints);
    }

    bool shadowsWereOn = false;
    int configuredResolution = 0;
    std::unique_ptr<CascadeLightSource> light;
    PhongShading* cubeMaterial = nullptr;
};

struct FloorCounts
{
    int shadowPixels = 0;
    int litPixels = 0;
};

TEST_F(ShadowScene, TheCubeShadowsTheFloorWhereTheLightPutsItAndNotWithShadowsOff)
{
    // The floor faces up: lit, it shows 0.5 x (0.2 + 0.8 x n.l); in shadow only the ambient 0.5 x 0.2.
    const float nDotL = -XMVectorGetY(XMVector3Normalize(XMLoadFloat3(&kLightDirection)));
    const float lit = kFloorGrey * (kAmbientWeight + kDiffuseWeight * nDotL);
    const float shadowed = kFloorGrey * kAmbientWeight;
    ASSERT_GT(lit - shadowed, 0.2f);

    std::vector<XMFLOAT2> cubeOutline, shadowOutline;
    Outlines(cubeOutline, shadowOutline);
    const int width = int(camera->GetWidth());
    const int height = int(camera->GetHeight());

    // Pixels more than 1.5 pixels from every edge decide; the cube itself is left out.
    auto check = [&](bool shadowsOn) -> FloorCounts
    {
        FloorCounts counts;
        const std::vector<XMFLOAT4> image = ReadHalf4(*device, *camera->GetCurrentRenderTarget());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const float px = x + 0.5f, py = y + 0.5f;
                if (DistanceInside(cubeOutline, px, py) > -1.5f)
                    continue;
                const float inShadow = DistanceInside(shadowOutline, px, py);
                if (std::fabs(inShadow) < 1.5f)
                    continue;
                const XMFLOAT4 c = image[size_t(y) * size_t(width) + size_t(x)];
                const float expected = (inShadow > 0.0f && shadowsOn) ? shadowed : lit;
                EXPECT_NEAR(c.x, expected, 0.03f) << "pixel " << x << ", " << y << (inShadow > 0 ? " in" : " outside")
                                                  << " the shadow, shadows " << (shadowsOn ? "on" : "off");
                EXPECT_NEAR(c.y, c.x, 0.01f);
                ++(inShadow > 0.0f ? counts.shadowPixels : counts.litPixels);
            }
        return counts;
    };

    // Two frames: the second draws with the maps redrawn, not left over from the first.
    RenderFrame();
    RenderFrame();
    // The cube is in the cascades' maps, nearer the light than the cleared 0.
    const std::vector<uint16_t> depth = ReadDepthSlices(*device, *light->GetShadowMap());
    ASSERT_EQ(depth.size(), 4 * size_t(kShadowResolution) * kShadowResolution);
    EXPECT_GT(*std::max_element(depth.begin(), depth.end()), 0u);
    const FloorCounts on = check(true);
    EXPECT_GE(on.shadowPixels, 8);
    EXPECT_GE(on.litPixels, 500);

    // Shadows off: the shadow phase draws nothing, and a light's new map shadows nothing.
    Configuration::SetBool("Shadow.Enable", false);
    light = std::make_unique<CascadeLightSource>(115.0f, kShadowResolution, 4, 0, XMFLOAT4(1, 1, 1, 1));
    Aim();
    floorMaterial->SetShadowMap(light.get());
    cubeMaterial->SetShadowMap(light.get());
    RenderFrame();
    const FloorCounts off = check(false);
    EXPECT_EQ(off.shadowPixels, on.shadowPixels);
}


// Ordinary objects are drawn only where they can show: a cube far beside the view and beyond every
// cascade's box is drawn neither into the maps nor into the camera; a second cube next to the
// first is drawn into both.
TEST_F(ShadowScene, ObjectsOutsideTheViewAndEveryCascadeAreNotDrawn)
{
    auto extraCube = [&](XMFLOAT3 centre)
    {
        auto extra = std::make_unique<Renderable>(cubeMaterial, cubeGeometry.get(),
                                                  BufferContainerManager::Instance()->Get(L"GOBuf"),
                                                  std::vector<std::wstring>{L"DefaultRenderPass"});
        extra->SetPosition(centre.x, centre.y, centre.z);
        extra->SetScale(kCubeHalfEdge);
        scheduler->AutoAssign(extra.get());
        return extra;
    };

    const FrameDraws alone = ProfiledFrame();
    EXPECT_EQ(alone.scene, 1.0);
    // The cube lies in at least the cascade around it, and a cascade draws it at most once.
    EXPECT_GE(alone.shadow, 1.0);
    EXPECT_LE(alone.shadow, 4.0);

    // 400 units to the side; the camera sees 100 units deep, and the cascades cover only that.
    std::unique_ptr<Renderable> farCube = extraCube(XMFLOAT3(400.0f, 1.5f, 0.0f));
    const FrameDraws withFar = ProfiledFrame();
    EXPECT_EQ(withFar.scene, alone.scene);
    EXPECT_EQ(withFar.shadow, alone.shadow);

    std::unique_ptr<Renderable> nearCube = extraCube(XMFLOAT3(1.0f, 1.5f, 1.0f));
    const FrameDraws withNear = ProfiledFrame();
    EXPECT_EQ(withNear.scene, 2.0);
    EXPECT_GE(withNear.shadow, alone.shadow + 1.0);

    RemoveFromRenderableLists({farCube.get(), nearCube.get()});
}

// Leaving a caster out of the cascades that an earlier cascade serves changes no pixel: a grid of
// cubes over the floor, some inside a cascade, some across a cascade's edge, renders to the very
// same image with the skipping on and off, while fewer draws go into the maps.
TEST_F(ShadowScene, CastersLeftOutOfServedCascadesChangeNoPixel)
{
    std::vector<std::unique_ptr<Renderable>> cubes;
    std::vector<const Renderable*> added;
    for (float x : {-6.0f, -3.0f, 0.0f, 3.0f, 6.0f})
        for (float z : {-3.0f, 2.0f, 6.0f, 10.0f, 16.0f})
        {
            cubes.push_back(std::make_unique<Renderable>(cubeMaterial, cubeGeometry.get(),
                                                         BufferContainerManager::Instance()->Get(L"GOBuf"),
                                                         std::vector<std::wstring>{L"DefaultRenderPass"}));
            cubes.back()->SetPosition(x + 0.5f, 1.0f + 0.1f * z, z);
            cubes.back()->SetScale(0.5f);
            scheduler->AutoAssign(cubes.back().get());
            added.push_back(cubes.back().get());
        }

    struct Result
    {
        double shadowDraws = 0.0;
        std::vector<XMFLOAT4> image;
    };
    auto render = [&](bool skip)
    {
        scheduler->SetSkipCoveredCascades(skip);
        Result result;
        result.shadowDraws = ProfiledFrame().shadow;
        result.image = ReadHalf4(*device, *camera->GetCurrentRenderTarget());
        return result;
    };

    const Result off = render(false);
    const Result on = render(true);
    const Result offAgain = render(false);
    scheduler->SetSkipCoveredCascades(true);
    for (const Renderable* cube : added)
        RemoveFromRenderableLists({cube});

    std::printf("shadow-map draws: %.0f with the skipping, %.0f without\n", on.shadowDraws, off.shadowDraws);
    // Every one of the 26 cubes is drawn into at least one cascade either way.
    EXPECT_GE(on.shadowDraws, 26.0);
    EXPECT_LT(on.shadowDraws, off.shadowDraws);
    EXPECT_EQ(offAgain.shadowDraws, off.shadowDraws);

    // The image shows the cubes' shadows on the floor (grey 0.5 x ambient 0.2), so it has
    // something to lose.
    const float shadowed = kFloorGrey * kAmbientWeight;
    int shadowPixels = 0;
    for (const XMFLOAT4& c : off.image)
        shadowPixels += (std::fabs(c.x - shadowed) < 0.03f && std::fabs(c.y - c.x) < 0.01f) ? 1 : 0;
    EXPECT_GE(shadowPixels, 100);

    ASSERT_EQ(on.image.size(), off.image.size());
    ASSERT_EQ(offAgain.image.size(), off.image.size());
    const int width = int(camera->GetWidth());
    int differing = 0;
    int repeatDiffering = 0;
    for (size_t i = 0; i < off.image.size(); ++i)
    {
        if (std::memcmp(&on.image[i], &off.image[i], sizeof(XMFLOAT4)) != 0 && ++differing <= 5)
            ADD_FAILURE() << "pixel " << int(i) % width << ", " << int(i) / width << " differs: " << on.image[i].x
                          << " with the skipping, " << off.image[i].x << " without";
        repeatDiffering += std::memcmp(&offAgain.image[i], &off.image[i], sizeof(XMFLOAT4)) != 0 ? 1 : 0;
    }
    EXPECT_EQ(differing, 0);
    // The frame itself is repeatable: the same settings give the same image.
    EXPECT_EQ(repeatDiffering, 0);
}

// The shadow phase draws its casters mesh by mesh (consecutive draws share their buffers): cubes of
// two meshes listed alternately are all drawn, those of each mesh together and in list order.
TEST_F(ShadowScene, CastersAreDrawnMeshByMeshInListOrder)
{
    CubeGeometry otherMesh;
    std::vector<std::unique_ptr<Renderable>> cubes;
    for (int i = 0; i < 6; ++i)
    {
        Geometry* mesh = i % 2 == 0 ? static_cast<Geometry*>(cubeGeometry.get()) : &otherMesh;
        cubes.push_back(std::make_unique<Renderable>(cubeMaterial, mesh,
                                                     BufferContainerManager::Instance()->Get(L"GOBuf"),
                                                     std::vector<std::wstring>{L"DefaultRenderPass"}));
        cubes.back()->SetPosition(-3.0f + 1.5f * float(i), 1.0f, 0.0f);
        cubes.back()->SetScale(0.4f);
        scheduler->AutoAssign(cubes.back().get());
    }
    RenderFrame();

    // Where each added cube stands among the casters of the pass that holds them.
    std::vector<size_t> positions;
    for (const std::vector<Renderable*>& casters : scheduler->GetShadowCasters())
    {
        if (std::find(casters.begin(), casters.end(), cubes.front().get()) == casters.end())
            continue;
        for (const std::unique_ptr<Renderable>& cube : cubes)
        {
            ASSERT_EQ(std::count(casters.begin(), casters.end(), cube.get()), 1);
            positions.push_back(size_t(std::find(casters.begin(), casters.end(), cube.get()) - casters.begin()));
        }
        // Every caster of the pass's list is there, and each mesh's casters are contiguous.
        EXPECT_EQ(casters.size(), scheduler->GetRenderPass(L"DefaultRenderPass")->GetRenderables().size());
        size_t meshChanges = 0;
        for (size_t i = 1; i < casters.size(); ++i)
            meshChanges += casters[i]->GetGeometry() != casters[i - 1]->GetGeometry() ? 1 : 0;
        std::vector<const Geometry*> meshes;
        for (const Renderable* caster : casters)
            if (std::find(meshes.begin(), meshes.end(), caster->GetGeometry()) == meshes.end())
                meshes.push_back(caster->GetGeometry());
        EXPECT_EQ(meshChanges + 1, meshes.size());
    }
    ASSERT_EQ(positions.size(), cubes.size());
    // The camera's opaque pass draws them in the same grouped order; a blended pass of the same
    // bucket keeps its own list order.
    const std::vector<RenderPassManager::BucketEntry>& normal = scheduler->GetBucket(2);
    bool sawOpaque = false;
    for (size_t p = 0; p < normal.size(); ++p)
    {
        ASSERT_LT(p, scheduler->GetOpaqueLists().size());
        const std::vector<Renderable*>& drawn = scheduler->GetOpaqueLists()[p];
        if (normal[p].pass->GetName() == L"DefaultRenderPass")
        {
            sawOpaque = true;
            ASSERT_EQ(drawn.size(), normal[p].pass->GetRenderables().size());
            for (size_t i = 0; i < cubes.size(); ++i)
            {
                EXPECT_EQ(size_t(std::find(drawn.begin(), drawn.end(), cubes[i].get()) - drawn.begin()),
                          positions[i]);
            }
        }
        D3D11_BLEND_DESC blend{};
        if (ID3D11BlendState** state = normal[p].pass->GetBlendState(); state && *state)
            (*state)->GetDesc(&blend);
        if (blend.RenderTarget[0].BlendEnable)
        {
            EXPECT_TRUE(drawn.empty()) << "a blended pass was reordered";
        }
    }
    EXPECT_TRUE(sawOpaque);
    // Cubes 0, 2, 4 share a mesh, 1, 3, 5 the other: each group keeps its list order.
    EXPECT_LT(positions[0], positions[2]);
    EXPECT_LT(positions[2], positions[4]);
    EXPECT_LT(positions[1], positions[3]);
    EXPECT_LT(positions[3], positions[5]);
    EXPECT_TRUE(positions[4] < positions[1] || positions[5] < positions[0]);

    for (const std::unique_ptr<Renderable>& cube : cubes)
        RemoveFromRenderableLists({cube.get()});
}

TEST_F(ShadowScene, LitMaterialsWithoutALightShareTheBlankMapAndALightsMapReplacesIt)
{
    PhongShading* first = CreatePhongMaterial(L"ShadowlessFirst");
    PhongShading* second = CreatePhongMaterial(L"ShadowlessSecond");
    Texture* blank = TextureManager::Instance()->Get(L"FullLightMap");
    ASSERT_TRUE(blank->IsValid());
    EXPECT_EQ(first->GetTextures(Material::PixelStage)[1], blank);
    EXPECT_EQ(second->GetTextures(Material::PixelStage)[1], blank);
    // The reflective floor uses the very same object.
    EXPECT_EQ(Reflective::GetFullLightMap(), blank);
    EXPECT_EQ(PhongShading::GetFullLightMap(), blank);
    EXPECT_EQ(blank->GetDesc().ArraySize, UINT(Configuration::GetInt("ShadowMap.ShadowCascades", 0)));
    ASSERT_EQ(first->GetSamplers(Material::PixelStage).size(), 3u);

    first->SetShadowMap(light.get());
    EXPECT_EQ(first->GetTextures(Material::PixelStage)[1], light->GetShadowMap());
    EXPECT_EQ(first->GetShadowMap(), light->GetShadowMap());
    first->SetShadowMap(nullptr);
    EXPECT_EQ(first->GetTextures(Material::PixelStage)[1], blank);

    // The registry holds the material once; the manager keeps a copy of its own under the name.
    const std::vector<Material*>& registry = PhongShading::GetRegistry();
    EXPECT_EQ(std::count(registry.begin(), registry.end(), first), 1);
    EXPECT_NE(MaterialManager::Instance()->Get(L"ShadowlessFirst"), first);
    delete second;
    EXPECT_EQ(std::count(registry.begin(), registry.end(), second), 0);
}

// The game's figures get their lit materials while the round runs, after the scene handed its light
// to every lit material (PhongShading::ReceiveShadowsFrom, where the scene adds the light). A figure
// made that way and standing in the cube's shadow is shadowed there: the top of a grey box under the
// cube shows only its ambient share, while the same box out in the light shows ambient and diffuse
// light. Both materials are made after the hand-over and never given a map themselves.
TEST_F(ShadowScene, AFigureStandingInTheCubesShadowIsShadowed)
{
    PhongShading::ReceiveShadowsFrom(light.get());
    EXPECT_EQ(floorMaterial->GetShadowMap(), light->GetShadowMap());
    EXPECT_EQ(cubeMaterial->GetShadowMap(), light->GetShadowMap());

    // Boxes 0.4 wide and 0.6 tall standing on the floor. The shaded one stands where the cube's
    // centre throws its shadow (the light's direction from (0, 1.5, 0) down to y = 0): the lines
    // from its top corners and its foot towards the light all pass through the cube, and its top
    // (0.6) stays below the cube's underside (0.75). The lit one stands beside the shadow.
    const XMVECTOR d = XMVector3Normalize(XMLoadFloat3(&kLightDirection));
    const float reach = kCubeCentre.y / -XMVectorGetY(d);
    const XMFLOAT3 shaded(kCubeCentre.x + XMVectorGetX(d) * reach, 0.3f, kCubeCentre.z + XMVectorGetZ(d) * reach);
    const XMFLOAT3 lit(1.5f, 0.3f, -1.5f);
    const XMFLOAT3 halfSize(0.3f, 0.3f, 0.3f);
    // The camera looks down at both from close by, from the side away from the light, so that the
    // cube hides neither box and each top covers several pixels.
    const XMFLOAT3 eye(2.5f, 3.5f, 2.0f);
    const XMFLOAT3 target(1.1f, 0.4f, -0.5f);
    const XMFLOAT3 view(target.x - eye.x, target.y - eye.y, target.z - eye.z);
    camera->SetPosition(eye);
    camera->SetRotation(XMQuaternionRotationRollPitchYaw(
        std::asin(-view.y / std::sqrt(view.x * view.x + view.y * view.y + view.z * view.z)), std::atan2(view.x, view.z),
        0.0f));
    std::vector<std::unique_ptr<Renderable>> figures;
    for (const XMFLOAT3& centre : {shaded, lit})
    {
        PhongShading* material = CreatePhongMaterial(L"FigureInTheSun" + std::to_wstring(figures.size()));
        EXPECT_EQ(material->GetTextures(Material::PixelStage)[1], light->GetShadowMap());
        material->SetColor(0.0f, kFloorGrey, 0.0f, 1.0f);
        material->SetShadingParameters(kDiffuseWeight, kAmbientWeight, 400.0f);
        figures.push_back(std::make_unique<Renderable>(material, cubeGeometry.get(),
                                                       BufferContainerManager::Instance()->Get(L"GOBuf"),
                                                       std::vector<std::wstring>{L"DefaultRenderPass"}));
        figures.back()->SetPosition(centre);
        figures.back()->SetScale(halfSize);
        scheduler->AutoAssign(figures.back().get());
    }

    RenderFrame();
    RenderFrame();
    const std::vector<XMFLOAT4> image = ReadHalf4(*device, *camera->GetCurrentRenderTarget());
    const int width = int(camera->GetWidth());
    // The middle of a box's top face and its eight neighbours (the face covers several pixels each
    // way): green, no red (the grey floor around it has both).
    auto topOf = [&](const XMFLOAT3& centre)
    {
        const XMFLOAT2 p = ScreenOf(XMFLOAT3(centre.x, centre.y + halfSize.y, centre.z));
        std::vector<XMFLOAT4> texels;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                texels.push_back(image[size_t(int(p.y) + dy) * size_t(width) + size_t(int(p.x) + dx)]);
        return texels;
    };
    // The top faces up: green 0.5 x (0.2 + 0.8 x n.l) in the light, 0.5 x 0.2 in shadow.
    const float nDotL = -XMVectorGetY(d);
    for (const XMFLOAT4& texel : topOf(lit))
    {
        EXPECT_NEAR(texel.y, kFloorGrey * (kAmbientWeight + kDiffuseWeight * nDotL), 0.03f) << "in the light";
        EXPECT_NEAR(texel.x, 0.0f, 0.01f) << "in the light";
    }
    for (const XMFLOAT4& texel : topOf(shaded))
    {
        EXPECT_NEAR(texel.y, kFloorGrey * kAmbientWeight, 0.03f) << "in the cube's shadow";
        EXPECT_NEAR(texel.x, 0.0f, 0.01f) << "in the cube's shadow";
    }

    for (const std::unique_ptr<Renderable>& figure : figures)
        RemoveFromRenderableLists({figure.get()});
}
}   // namespace
