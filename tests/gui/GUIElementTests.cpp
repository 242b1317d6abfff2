// An element's clock: fades in and out along their curves, a lifetime that hides it, and a paused
// game (frame time 0) that holds everything still.

#include "GUITestEnvironment.h"

#include "core/Application.h"
#include "core/MyTime.h"
#include "scene/Camera.h"
#include "scene/GUILayer.h"
#include "scene/GUITexture.h"
#include "scene/PhongShading.h"

#include <gtest/gtest.h>

namespace
{
// Fixture with one camera, one layer and one shown image. The tests call image->Update directly
// with chosen frame times.
class GUIElementClock : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartGUITestApplication());
        camera = MakeTestCamera();
        layer = camera->AddComponent<GUILayer>();
        image = layer->AddElement<GUITexture>();
        // Show also restarts the element's clock at 0, as the lifetime test checks.
        image->Show();
    }

    std::unique_ptr<Camera> camera;
    GUILayer* layer = nullptr;
    GUITexture* image = nullptr;
};
}   // namespace

TEST_F(GUIElementClock, AlphaFollowsTheLinearFades)
{
    struct Case
    {
        // Each case gives the fade settings, the time passed to Update from zero, and the alpha
        // expected then.
        float fadeIn, fadeOut, elapsed, alpha;
    };
    // Fade-in is linear: 0.25 s into 0.5 s gives 0.5. With only a 1 s fade-out, alpha holds at 1
    // up to 1 s, then falls linearly to 0 at 2 s (1.5 s gives 0.5) and stays there. With both
    // fades (2 s in, 0.5 s out), 0.75 s gives 0.75 / 2 = 0.375, the fade-in alone.
    const Case cases[] = {
        {0.0f, 0.0f, 5.0f, 1.0f}, {0.5f, 0.0f, 0.0f, 0.0f}, {0.5f, 0.0f, 0.25f, 0.5f},   {0.5f, 0.0f, 0.5f, 1.0f},
        {0.5f, 0.0f, 3.0f, 1.0f}, {0.0f, 1.0f, 0.5f, 1.0f}, {0.0f, 1.0f, 1.0f, 1.0f},    {0.0f, 1.0f, 1.5f, 0.5f},
        {0.0f, 1.0f, 2.0f, 0.0f}, {0.0f, 1.0f, 3.0f, 0.0f}, {2.0f, 0.5f, 0.75f, 0.375f}, {2.0f, 0.5f, 0.25f, 0.125f},
    };
    for (const Case& c : cases)
    {
        image->fadeInTime = c.fadeIn;
        image->fadeOutTime = c.fadeOut;
        // The clock is reset because Update adds its frame time to elapsed; without the reset the
        // cases would add up.
        image->elapsed = 0.0f;
        image->Update(c.elapsed);
        EXPECT_FLOAT_EQ(image->alpha, c.alpha) << "in " << c.fadeIn << " out " << c.fadeOut << " at " << c.elapsed;
        EXPECT_FLOAT_EQ(image->elapsed, c.elapsed);
    }
}

TEST_F(GUIElementClock, FadeCurvesShapeTheAlpha)
{
    // Fade-in of 1 s at 0.5 s with curves 1 (linear), 2 (e^(5t) / 140), 3 (t^2) and 4 (ln(100 t) / 8).
    const float expected[] = {0.5f, 0.0870178f, 0.25f, 0.4890029f};
    for (int curve = 1; curve <= 4; ++curve)
    {
        image->fadeInTime = 1.0f;
        image->fadeInCurve = curve;
        image->elapsed = 0.0f;
        image->Update(0.5f);
        EXPECT_NEAR(image->alpha, expected[curve - 1], 1e-6f) << "curve " << curve;
    }
}

TEST_F(GUIElementClock, LifetimeHidesTheElementInTheFirstUpdateAfterItAndShowRestartsTheClock)
{
    image->lifetime = 2.0f;
    for (int frame = 0; frame < 4; ++frame)
    {
        // Four frames of 0.5 s reach exactly the 2 s lifetime, and the element is still visible.
        // Only the next update, which passes the lifetime, hides it and resets elapsed to 0.
        image->Update(0.5f);
        EXPECT_TRUE(image->IsVisible()) << "frame " << frame;
    }
    EXPECT_FLOAT_EQ(image->elapsed, 2.0f);
    image->Update(0.01f);
    EXPECT_FALSE(image->IsVisible());
    EXPECT_EQ(image->elapsed, 0.0f);

    image->elapsed = 1.0f;
    image->Show();
    EXPECT_TRUE(image->IsVisible());
    EXPECT_EQ(image->elapsed, 0.0f);
    image->Hide();
    EXPECT_FALSE(image->IsVisible());
}

TEST_F(GUIElementClock, APausedFrameHoldsFadeAndLifetime)
{
    image->fadeInTime = 0.5f;
    image->lifetime = 1.0f;
    // 0.25 s into a 0.5 s fade-in gives alpha 0.5. Zero-length frames add no time, so neither the
    // fade nor the 1 s lifetime moves.
    image->Update(0.25f);
    for (int frame = 0; frame < 10; ++frame)
        image->Update(0.0f);
    EXPECT_FLOAT_EQ(image->alpha, 0.5f);
    EXPECT_FLOAT_EQ(image->elapsed, 0.25f);
    EXPECT_TRUE(image->IsVisible());
}

TEST_F(GUIElementClock, TheLayerUpdatesOnlyVisibleElementsWithTheScaledFrameTime)
{
    // This element is never shown, so the layer's Draw skips it and its clock stays at 0.
    GUITexture* hidden = layer->AddElement<GUITexture>();
    // The layer's Draw takes each element's frame time from the shared MyTime instance. 0.125 is
    // exact in a float.
    MyTime::Instance()->deltaTime = 0.125;
    layer->Draw(*Application::GetD3DClass());
    EXPECT_FLOAT_EQ(image->elapsed, 0.125f);
    EXPECT_EQ(hidden->elapsed, 0.0f);
    // A hidden layer does nothing.
    layer->Hide();
    layer->Draw(*Application::GetD3DClass());
    EXPECT_FLOAT_EQ(image->elapsed, 0.125f);
    // Set back to 0 so later draws on the shared time instance see a paused frame.
    MyTime::Instance()->deltaTime = 0.0;
}

namespace
{
// Direct3D refuses a sampler whose comparison is not one of its eight functions, even with a filter
// that never compares (Wine does not check, Windows does).
void ExpectValidComparisons(Material* material)
{
    ASSERT_NE(material, nullptr);
    const std::vector<ID3D11SamplerState**>& samplers = material->GetSamplers(Material::PixelStage);
    ASSERT_FALSE(samplers.empty());
    for (ID3D11SamplerState** slot : samplers)
    {
        // Both the slot and the sampler in it must exist before GetDesc can be called.
        ASSERT_TRUE(slot && *slot);
        D3D11_SAMPLER_DESC desc{};
        (*slot)->GetDesc(&desc);
        // D3D11 numbers its comparisons from NEVER (1) to ALWAYS (8), so a zeroed or unset field
        // falls outside this range.
        EXPECT_GE(desc.ComparisonFunc, D3D11_COMPARISON_NEVER);
        EXPECT_LE(desc.ComparisonFunc, D3D11_COMPARISON_ALWAYS);
    }
}
}   // namespace

TEST_F(GUIElementClock, ImageAndShadingSamplersUseValidComparisons)
{
    ExpectValidComparisons(image->GetMaterial());
    PhongShading shading(nullptr);
    // The check runs after BindTextures, so it covers whatever samplers that call leaves in the
    // pixel-stage slots.
    shading.BindTextures();
    ExpectValidComparisons(&shading);
}
