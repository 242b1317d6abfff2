// Lens flares: the starburst's turn, the screen-space flares on the GPU (a light sprite extracted at
// the light and flares over the black image only while the light is in view), and the sprite lens
// flare's shine and flare placement for known view directions.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/Application.h"
#include "graphics/D3DClass.h"
#include "graphics/Material.h"
#include "graphics/RenderPass.h"
#include "graphics/RenderPassManager.h"
#include "graphics/Texture.h"
#include "scene/Camera.h"
#include "scene/GameObject.h"
#include "scene/ILight.h"
#include "tests/support/GpuReadback.h"
#include "tests/world/WorldTestEnvironment.h"
#include "world/LensFlareComponent.h"
#include "world/LensFlares.h"

using namespace DirectX;

namespace
{
// One frame of the camera with its flares: cleared, its matrices written, the flares updated and
// the post-render phase run.
void RenderFlareFrame(RenderPassManager& scheduler, Camera& camera, LensFlareComponent& flares)
{
    scheduler.ClearCameraTarget(&camera);
    camera.PreRender();
    scheduler.UpdateMatrixBuffer(&camera);
    flares.Update();
    scheduler.PostRender(&camera);
}

// A light at a fixed offset from the camera.
class FixedLight : public ILight
{
public:
    FixedLight(XMFLOAT3 offset, XMFLOAT4 colour) : ILight(colour), offset(offset) {}
    XMVECTOR GetPositionVector() const override { return XMLoadFloat3(&offset); }
    XMFLOAT3 GetPosition() const override { return offset; }
    XMFLOAT3 offset;
};

XMFLOAT2 TurnTexCoord(FXMMATRIX m, float u, float v)
{
    XMFLOAT4 turned;
    XMStoreFloat4(&turned, XMVector4Transform(XMVectorSet(u, v, 1.0f, 0.0f), m));
    return XMFLOAT2(turned.x, turned.y);
}

TEST(LensFlareComponent, TheStarburstTurnsAboutTheCentreWithTheView)
{
    // Straight ahead without roll: theta = 0, the identity on texture coordinates.
    XMFLOAT2 same = TurnTexCoord(LensFlareComponent::StarburstMatrix({0, 0, 1}, {1, 0, 0}), 0.3f, 0.7f);
    EXPECT_NEAR(same.x, 0.3f, 1e-6f);
    EXPECT_NEAR(same.y, 0.7f, 1e-6f);
    // f.y = pi / 10 gives theta = pi / 2: (0.75, 0.5) turns to (0.5, 0.75), (0.5, 0.5) stays.
    const float a = std::asin(XM_PI / 10.0f);
    const XMMATRIX quarter = LensFlareComponent::StarburstMatrix({0, std::sin(a), std::cos(a)}, {1, 0, 0});
    XMFLOAT2 turned = TurnTexCoord(quarter, 0.75f, 0.5f);
    EXPECT_NEAR(turned.x, 0.5f, 1e-5f);
    EXPECT_NEAR(turned.y, 0.75f, 1e-5f);
    XMFLOAT2 centre = TurnTexCoord(quarter, 0.5f, 0.5f);
    EXPECT_NEAR(centre.x, 0.5f, 1e-5f);
    EXPECT_NEAR(centre.y, 0.5f, 1e-5f);
}

float Total(const std::vector<XMFLOAT4>& texels)
{
    float sum = 0.0f;
    for (const XMFLOAT4& t : texels)
        sum += t.x + t.y + t.z;
    return sum;
}

TEST(LensFlareComponent, AFlareShowsWhileTheLightIsInViewOnly)
{
    ASSERT_TRUE(StartWorldTestApplication());
    D3DClass& device = *Application::GetD3DClass();
    RenderPassManager& scheduler = *Application::GetRenderPassManager();
    Camera camera(XMFLOAT3(0.0f, 0.0f, 0.0f), 60.0f, 0.1f, 5000.0f, XMFLOAT4(0.0f, 0.0f, 0.0f, 1.0f));
    LensFlareComponent* flares = camera.AddComponent<LensFlareComponent>(XMFLOAT4(1.0f, 1.0f, 1.0f, 1.0f));
    ASSERT_TRUE(flares->IsFakeExtraction());
    for (int i = 0; i < 5; ++i)
    {
        ASSERT_NE(flares->GetPass(i), nullptr) << i;
        ASSERT_TRUE(flares->GetPass(i)->AreShadersCreated()) << i;
    }
    // Half the camera's size: 48 x 32.
    EXPECT_EQ(flares->GetFlareBuffer(0)->GetDesc().Width, 48u);
    EXPECT_EQ(flares->GetFlareBuffer(1)->GetDesc().Height, 32u);

    // Up and to the left, about 1000 units away: the 150-unit sprite covers a few pixels.
    FixedLight light(XMFLOAT3(-300.0f, 150.0f, 1000.0f), XMFLOAT4(1.0f, 0.9f, 0.8f, 1.0f));
    std::vector<ILight*> lights{&light};
    flares->SetLightSource(&lights);

    auto frame = [&]() { RenderFlareFrame(scheduler, camera, *flares); };
    frame();
    ASSERT_EQ(flares->GetSprites().size(), 1u);
    EXPECT_EQ(flares->GetSprites()[0].size, 150.0f);
    EXPECT_NEAR(flares->GetSprites()[0].colour.y, 0.9f, 1e-6f);

    // The light is in the upper left quarter of the view.
    const XMINT2 pixel = PixelOf(camera, XMFLOAT3(-300.0f, 150.0f, 1000.0f));
    ASSERT_GT(pixel.x, 0);
    ASSERT_LT(pixel.x, int(camera.GetWidth()) / 2);
    ASSERT_GT(pixel.y, 0);
    ASSERT_LT(pixel.y, int(camera.GetHeight()) / 2);
    // The image was black: all its light is flare light.
    const std::vector<XMFLOAT4> image = ReadHalf4(device, *camera.GetCurrentRenderTarget());
    EXPECT_GT(Total(image), 0.05f);
    // The flares lie on the far side of the centre from the light.
    const int width = int(camera.GetWidth()), height = int(camera.GetHeight());
    float nearSide = 0.0f, farSide = 0.0f;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const XMFLOAT4& t = image[size_t(y) * width + x];
            if (x < width / 2 && y < height / 2)
                nearSide += t.x;
            else if (x >= width / 2 && y >= height / 2)
                farSide += t.x;
        }
    EXPECT_GT(farSide, nearSide);

    // Behind the camera: nothing is drawn.
    light.offset = XMFLOAT3(0.0f, 0.0f, -1000.0f);
    frame();
    EXPECT_EQ(Total(ReadHalf4(device, *camera.GetCurrentRenderTarget())), 0.0f);

    // No lights: no sprites.
    lights.clear();
    frame();
    EXPECT_TRUE(flares->GetSprites().empty());
}

struct SpriteViewCase
{
    XMFLOAT3 position;
    bool reaches;
};

TEST(LensFlareComponent, ASpriteReachesTheViewUnlessAllItsCornersLieBeyondOneSide)
{
    ASSERT_TRUE(StartWorldTestApplication());
    // 96 x 64, 60 degrees high: at depth 1000 the view spans x in +-1000 tan 30 x 1.5 = +-866 and
    // y in +-577. A sprite of 150 reaches 75 (and a margin) to either side of its centre.
    Camera camera(XMFLOAT3(0.0f, 0.0f, 0.0f), 60.0f, 0.1f, 5000.0f, XMFLOAT4(0.0f, 0.0f, 0.0f, 1.0f));
    ASSERT_NEAR(XMVectorGetY(camera.GetProjectionMatrix().r[1]), 1.7320508f, 1e-4f);
    const SpriteViewCase cases[] = {
        {{0.0f, 0.0f, 1000.0f}, true},      // straight ahead
        {{0.0f, 0.0f, -1000.0f}, false},    // behind the eye
        {{-1000.0f, 0.0f, 1000.0f}, false}, // left of the view: right corners at -925
        {{-880.0f, 0.0f, 1000.0f}, true},   // centre outside, right half inside
        {{1000.0f, 0.0f, 1000.0f}, false},  // right of the view
        {{0.0f, 700.0f, 1000.0f}, false},   // above: lower corners at 621
        {{0.0f, -640.0f, 1000.0f}, true},   // centre below, upper corners at -565
    };
    for (const SpriteViewCase& c : cases)
    {
        const LensFlareSprite sprite{c.position, LensFlareComponent::kSpriteSize, XMFLOAT3(1.0f, 1.0f, 1.0f)};
        EXPECT_EQ(LensFlareComponent::SpriteReachesView(sprite, camera.GetViewProjection(), camera.GetRight(), camera.GetUp()),
                  c.reaches)
            << c.position.x << ", " << c.position.y << ", " << c.position.z;
    }
}

TEST(LensFlareComponent, WithNoSpriteInViewTheFlareBuffersHoldNoFlareAndAPartlyVisibleOneStillFlares)
{
    ASSERT_TRUE(StartWorldTestApplication());
    D3DClass& device = *Application::GetD3DClass();
    RenderPassManager& scheduler = *Application::GetRenderPassManager();
    Camera camera(XMFLOAT3(0.0f, 0.0f, 0.0f), 60.0f, 0.1f, 5000.0f, XMFLOAT4(0.0f, 0.0f, 0.0f, 1.0f));
    LensFlareComponent* flares = camera.AddComponent<LensFlareComponent>(XMFLOAT4(1.0f, 1.0f, 1.0f, 1.0f));
    FixedLight light(XMFLOAT3(-300.0f, 150.0f, 1000.0f), XMFLOAT4(1.0f, 0.9f, 0.8f, 1.0f));
    std::vector<ILight*> lights{&light};
    flares->SetLightSource(&lights);
    auto frame = [&]() { RenderFlareFrame(scheduler, camera, *flares); };
    frame();
    EXPECT_GT(Total(ReadHalf4(device, *flares->GetFlareBuffer(1))), 0.05f);

    // Left of the view: no flare light in either buffer (black, alpha 1, as ghosts and blurs of
    // black features are), none left over from the frame before, and the black image stays black.
    light.offset = XMFLOAT3(-1000.0f, 0.0f, 1000.0f);
    frame();
    for (int i = 0; i < 2; ++i)
        for (const XMFLOAT4& texel : ReadHalf4(device, *flares->GetFlareBuffer(i)))
        {
            ASSERT_EQ(texel.x + texel.y + texel.z, 0.0f) << "buffer " << i;
            ASSERT_EQ(texel.w, 1.0f) << "buffer " << i;
        }
    EXPECT_EQ(Total(ReadHalf4(device, *camera.GetCurrentRenderTarget())), 0.0f);

    // Its centre still outside but its right half in view: the flares are drawn again.
    light.offset = XMFLOAT3(-880.0f, 0.0f, 1000.0f);
    frame();
    EXPECT_GT(Total(ReadHalf4(device, *flares->GetFlareBuffer(1))), 0.0f);
    EXPECT_GT(Total(ReadHalf4(device, *camera.GetCurrentRenderTarget())), 0.0f);
}

TEST(LensFlareComponent, TheBuffersFollowTheCameraSize)
{
    ASSERT_TRUE(StartWorldTestApplication());
    Camera camera(XMFLOAT3(0.0f, 0.0f, 0.0f), 60.0f, 0.1f, 100.0f, XMFLOAT4(0.0f, 0.0f, 0.0f, 1.0f));
    LensFlareComponent* flares = camera.AddComponent<LensFlareComponent>(XMFLOAT4(1.0f, 1.0f, 1.0f, 1.0f));
    camera.Resize(200, 101);
    EXPECT_EQ(flares->GetSceneCopy()->GetDesc().Width, 200u);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(flares->GetFlareBuffer(i)->GetDesc().Width, 100u);
        EXPECT_EQ(flares->GetFlareBuffer(i)->GetDesc().Height, 50u);
    }
    ASSERT_EQ(flares->GetPass(0)->GetViewports().size(), 1u);
    EXPECT_EQ(flares->GetPass(0)->GetViewports()[0].Width, 100.0f);
}

struct SpriteFlareCase
{
    XMFLOAT3 lightDirection;   // unit; the camera looks along +z with +x right and +y up
    bool shine;
    bool flares;
};

TEST(LensFlares, ShineAndFlaresFollowTheAngleToTheLight)
{
    ASSERT_TRUE(StartWorldTestApplication());
    Camera camera(XMFLOAT3(0.0f, 0.0f, 0.0f), 60.0f, 0.1f, 100.0f, XMFLOAT4(0.0f, 0.0f, 0.0f, 1.0f));
    camera.PreRender();
    FixedLight light(XMFLOAT3(0.0f, 0.0f, 50.0f), XMFLOAT4(1.0f, 0.5f, 0.25f, 1.0f));
    GameObject* owner = new GameObject();
    const std::vector<LensFlareRecord> records{{-1.0f, -1.0f, 3.0f, 0}, {0.5f, 0.5f, 1.0f, 0}};
    LensFlares* sprites = owner->AddComponent<LensFlares>(&light, L"starburst.png",
                                                          std::vector<std::wstring>{L"starburst.png"}, records, 2.0f,
                                                          XMFLOAT2(10.0f, 10.0f));
    sprites->SetCamera(&camera);
    ASSERT_EQ(sprites->GetFlareRenderables().size(), 2u);

    // t = cosine to the view direction, s = t^2: the shine shows for s > 0.51, the flares for
    // 0.51 < s < 0.999 with t > 0.
    const SpriteFlareCase cases[] = {
        {{0.0f, 0.0f, 1.0f}, true, false},      // s = 1: straight at the light
        {{0.6f, 0.0f, 0.8f}, true, true},       // s = 0.64
        {{0.8f, 0.0f, 0.6f}, false, false},     // s = 0.36
        {{0.0f, 0.3f, -0.953939f}, true, false} // s = 0.91 behind the camera
    };
    for (const SpriteFlareCase& c : cases)
    {
        light.offset = XMFLOAT3(50.0f * c.lightDirection.x, 50.0f * c.lightDirection.y, 50.0f * c.lightDirection.z);
        sprites->Update();
        SCOPED_TRACE(testing::Message() << c.lightDirection.x << ", " << c.lightDirection.z);
        EXPECT_EQ(sprites->IsVisible(), c.shine);
        for (Renderable* flare : sprites->GetFlareRenderables())
            EXPECT_EQ(flare->IsVisible(), c.flares);
    }

    // s = 0.64 again: p = (30, 0, 40); flare k sits at (30 x right factor, 0 x up factor, 40) and is
    // sized 2 x its record; the shine's alpha is (4 x 0.64)^6 x 0.00039 x 0.75 = 0.082331.
    light.offset = XMFLOAT3(30.0f, 0.0f, 40.0f);
    sprites->Update();
    const XMFLOAT3 first = sprites->GetFlareRenderables()[0]->GetWorldPosition();
    EXPECT_NEAR(first.x, -30.0f, 1e-4f);
    EXPECT_NEAR(first.y, 0.0f, 1e-4f);
    EXPECT_NEAR(first.z, 40.0f, 1e-4f);
    const XMFLOAT3 second = sprites->GetFlareRenderables()[1]->GetWorldPosition();
    EXPECT_NEAR(second.x, 15.0f, 1e-4f);
    EXPECT_NEAR(second.z, 40.0f, 1e-4f);
    EXPECT_NEAR(sprites->GetMaterialColor().w, 0.082331f, 1e-5f);
    EXPECT_NEAR(sprites->GetMaterialColor().y, 0.5f, 1e-6f);
    EXPECT_NEAR(LensFlares::ShineAlpha(0.64f, 1.0f), 0.082331f, 1e-5f);
    EXPECT_NEAR(sprites->GetFlareRenderables()[0]->GetMaterialColor().w, 0.082331f, 1e-5f);
}
}   // namespace
