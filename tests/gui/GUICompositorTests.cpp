// Layers drawn for real: labels write text into the layer texture through Direct2D, images draw their
// quads with the GUI pass, and the compositor blends the layer over the camera's eye target. The eye
// target is read back: the label colour shows inside the element's rectangle only, and everywhere
// else the scene colour shows through.

#include "GUITestEnvironment.h"

#include "core/Application.h"
#include "core/MyTime.h"
#include "graphics/D3DClass.h"
#include "graphics/Texture.h"
#include "scene/Camera.h"
#include "scene/GUICompositor.h"
#include "scene/GUILabel.h"
#include "scene/GUILayer.h"
#include "scene/GUITexture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
const Colour kScene{0.25f, 0.5f, 0.75f, 1.0f};
const Colour kRed{1.0f, 0.0f, 0.0f, 1.0f};
const Colour kYellow{1.0f, 1.0f, 0.0f, 1.0f};

class GUICompositing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartGUITestApplication());
        device = Application::GetD3DClass();
        compositor = Application::GetGUICompositor();
        camera = MakeTestCamera();
        ASSERT_NE(camera->GetCurrentRenderTarget(), nullptr);
    }

    // Clears the eye target to the scene colour, composites every layer and reads the target back.
    std::vector<Colour> Composite()
    {
        ClearTexture(*device, *camera->GetCurrentRenderTarget(), kScene);
        compositor->Render(camera.get());
        return ReadColours(*device, *camera->GetCurrentRenderTarget());
    }

    GUILabel* AddRedLabel(GUILayer* layer, const std::wstring& text)
    {
        GUILabel* label = layer->AddElement<GUILabel>();
        UseShanghai(*label, 24.0f);
        label->color = DirectX::XMFLOAT4(kRed.r, kRed.g, kRed.b, kRed.a);
        label->text = text;
        return label;
    }

    // A 4 x 4 texture of one opaque colour (RGBA8), stored under the name.
    Texture* SolidTexture(const std::wstring& name, uint32_t rgba)
    {
        D3D11_TEXTURE2D_DESC desc{};
        desc.Width = desc.Height = 4;
        desc.MipLevels = desc.ArraySize = 1;
        desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
        desc.SampleDesc.Count = 1;
        desc.Usage = D3D11_USAGE_DEFAULT;
        desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
        Texture* texture = Texture::Create(desc, name);
        uint32_t texels[16];
        for (uint32_t& texel : texels)
            texel = rgba;
        device->GetDeviceContext()->UpdateSubresource(*texture->GetResource(), 0, nullptr, texels, 16, 0);
        return texture;
    }

    D3DClass* device = nullptr;
    GUICompositor* compositor = nullptr;
    std::unique_ptr<Camera> camera;
};
}   // namespace

TEST_F(GUICompositing, WithoutLayersTheEyeTargetKeepsTheScene)
{
    ASSERT_TRUE(compositor->GetLayers().empty());
    const std::vector<Colour> pixels = Composite();
    const Coverage coverage = MeasureCoverage(pixels, kTargetWidth, kScene, PixelRect{0, 0, 0, 0}, kRed);
    EXPECT_EQ(coverage.changedOutside, 0);
}

TEST_F(GUICompositing, LabelTextShowsInItsColourInsideItsRectangleOnly)
{
    GUILayer* layer = camera->AddComponent<GUILayer>();
    GUILabel* label = AddRedLabel(layer, L"Zorvat");
    label->position = DirectX::XMFLOAT2(10.0f, 8.0f);
    label->size = DirectX::XMFLOAT2(100.0f, 40.0f);

    const std::vector<Colour> pixels = Composite();
    const Coverage coverage = MeasureCoverage(pixels, kTargetWidth, kScene, PixelRect{10, 8, 110, 48}, kRed);
    EXPECT_GT(coverage.changedInside, 60) << "the text is drawn";
    EXPECT_GT(coverage.exactInside, 20) << "fully covered pixels carry the label colour";
    EXPECT_EQ(coverage.changedOutside, 0) << "the scene shows through outside the label";
    // The label started hidden: its text is drawn all the same.
    EXPECT_FALSE(label->IsVisible());
}

TEST_F(GUICompositing, TheLayerTextureIsTransparentAgainAfterCompositing)
{
    GUILayer* layer = camera->AddComponent<GUILayer>();
    AddRedLabel(layer, L"Zorvat");
    Composite();
    const std::vector<Colour> layerPixels = ReadColours(*device, *layer->GetTextTexture());
    const Coverage coverage =
        MeasureCoverage(layerPixels, kTargetWidth, Colour{0.0f, 0.0f, 0.0f, 0.0f}, PixelRect{0, 0, 0, 0}, kRed);
    EXPECT_EQ(coverage.changedOutside, 0);

    // A second frame draws the same picture, not one on top of the last.
    const std::vector<Colour> first = Composite();
    const std::vector<Colour> second = Composite();
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(Colour)), 0);
}

TEST_F(GUICompositing, PixelAndRelativePlacementPutTheTextInTheSameBox)
{
    struct Case
    {
        int placement;
        DirectX::XMFLOAT2 position;
    };
    // (32, 16) in pixels is (0.25, 0.25) of the 128 x 64 target.
    const Case cases[] = {{GUIElement::kPixels, {32.0f, 16.0f}}, {GUIElement::kRelative, {0.25f, 0.25f}}};
    std::vector<Colour> pictures[2];
    for (int i = 0; i < 2; ++i)
    {
        GUILayer* layer = camera->AddComponent<GUILayer>();
        GUILabel* label = AddRedLabel(layer, L"AB");
        label->placement = cases[i].placement;
        label->position = cases[i].position;
        label->size = DirectX::XMFLOAT2(60.0f, 30.0f);
        pictures[i] = Composite();
        const Coverage coverage = MeasureCoverage(pictures[i], kTargetWidth, kScene, PixelRect{32, 16, 92, 46}, kRed);
        EXPECT_GT(coverage.changedInside, 20) << "placement " << cases[i].placement;
        EXPECT_EQ(coverage.changedOutside, 0) << "placement " << cases[i].placement;
        camera->RemoveComponent(layer);
    }
    ASSERT_EQ(pictures[0].size(), pictures[1].size());
    EXPECT_EQ(std::memcmp(pictures[0].data(), pictures[1].data(), pictures[0].size() * sizeof(Colour)), 0);
}

TEST_F(GUICompositing, ImageQuadCoversItsRectangleAroundItsCentreMeasuredFromTheBottom)
{
    GUILayer* layer = camera->AddComponent<GUILayer>();
    GUITexture* image = layer->AddElement<GUITexture>();
    // Centre at (0.25, 0.75) from the bottom-left: pixel (32, 16) from the top-left; 32 x 16 pixels.
    image->position = DirectX::XMFLOAT2(0.25f, 0.75f);
    image->size = DirectX::XMFLOAT2(32.0f, 16.0f);
    image->SetTextureAndShow(SolidTexture(L"GUITestYellow", 0xFF00FFFFu));

    const std::vector<Colour> pixels = Composite();
    const Coverage coverage = MeasureCoverage(pixels, kTargetWidth, kScene, PixelRect{16, 8, 48, 24}, kYellow);
    EXPECT_EQ(coverage.exactInside, 32 * 16);
    EXPECT_EQ(coverage.changedOutside, 0);

    // Hidden, the quad is skipped.
    image->Hide();
    const Coverage hidden = MeasureCoverage(Composite(), kTargetWidth, kScene, PixelRect{0, 0, 0, 0}, kYellow);
    EXPECT_EQ(hidden.changedOutside, 0);
}

TEST_F(GUICompositing, ImageColourAndAlphaTintTheTexture)
{
    GUILayer* layer = camera->AddComponent<GUILayer>();
    GUITexture* image = layer->AddElement<GUITexture>();
    image->placement = GUIElement::kPixels;
    // Pixels, from the bottom-left: centre (64, 32) is the middle of the target.
    image->position = DirectX::XMFLOAT2(64.0f, 32.0f);
    image->size = DirectX::XMFLOAT2(8.0f, 8.0f);
    image->color = DirectX::XMFLOAT4(1.0f, 0.5f, 1.0f, 1.0f);
    image->SetTextureAndShow(SolidTexture(L"GUITestWhite", 0xFFFFFFFFu));

    const Coverage tinted =
        MeasureCoverage(Composite(), kTargetWidth, kScene, PixelRect{60, 28, 68, 36}, Colour{1.0f, 0.5f, 1.0f, 1.0f});
    EXPECT_EQ(tinted.exactInside, 64);
    EXPECT_EQ(tinted.changedOutside, 0);

    // Half faded: the layer holds (c/2, 1/2), which the compositor blends over the scene once more
    // by its alpha: c/4 + scene/2.
    MyTime::Instance()->deltaTime = 0.0;
    image->fadeInTime = 2.0f;
    image->elapsed = 1.0f;
    image->Update(0.0f);
    ASSERT_FLOAT_EQ(image->alpha, 0.5f);
    const Colour half{1.0f * 0.25f + kScene.r * 0.5f, 0.5f * 0.25f + kScene.g * 0.5f, 1.0f * 0.25f + kScene.b * 0.5f,
                      1.0f};
    // Drawing updates the element with the frame time; a paused frame (time 0) keeps the fade where it is.
    const Coverage faded = MeasureCoverage(Composite(), kTargetWidth, kScene, PixelRect{60, 28, 68, 36}, half);
    EXPECT_EQ(faded.exactInside, 64);
}

// A layer of the 1080 design made on the 128 x 64 camera: one layout unit is 64 / 1080 of a pixel
// (the height is the tighter direction; the layer is 2160 x 1080 units). Quads, their pixel
// positions and labels with their boxes and type all land where the same things given in the
// camera's pixels land on a layer in texture pixels.
TEST_F(GUICompositing, ADesignLayerScalesQuadsAndTextToItsTexture)
{
    constexpr float kUnitsPerPixel = 1080.0f / 64.0f;
    GUILayer* layer = camera->AddComponent<GUILayer>(GUILayer::Layout::Design1080);
    EXPECT_FLOAT_EQ(layer->GetScale(), 64.0f / 1080.0f);
    EXPECT_FLOAT_EQ(layer->GetSize().x, 2160.0f);
    EXPECT_FLOAT_EQ(layer->GetSize().y, 1080.0f);

    // A relative quad of 32 x 16 pixels centred at (0.25, 0.75) from the bottom-left, and a
    // pixel-placed one of 8 x 8 pixels centred at (96, 32) from the bottom-left.
    GUITexture* relative = layer->AddElement<GUITexture>();
    relative->position = DirectX::XMFLOAT2(0.25f, 0.75f);
    relative->size = DirectX::XMFLOAT2(32.0f * kUnitsPerPixel, 16.0f * kUnitsPerPixel);
    relative->SetTextureAndShow(SolidTexture(L"GUITestYellow", 0xFF00FFFFu));
    GUITexture* placed = layer->AddElement<GUITexture>();
    placed->placement = GUIElement::kPixels;
    placed->position = DirectX::XMFLOAT2(96.0f * kUnitsPerPixel, 32.0f * kUnitsPerPixel);
    placed->size = DirectX::XMFLOAT2(8.0f * kUnitsPerPixel, 8.0f * kUnitsPerPixel);
    placed->SetTextureAndShow(SolidTexture(L"GUITestYellow", 0xFF00FFFFu));
    const std::vector<Colour> quads = Composite();
    EXPECT_EQ(MeasureCoverage(quads, kTargetWidth, kScene, PixelRect{16, 8, 48, 24}, kYellow).exactInside, 32 * 16);
    EXPECT_EQ(MeasureCoverage(quads, kTargetWidth, kScene, PixelRect{92, 28, 100, 36}, kYellow).exactInside, 8 * 8);
    EXPECT_EQ(MeasureCoverage(quads, kTargetWidth, kScene, PixelRect{16, 8, 48, 24}, kYellow).changedOutside, 8 * 8);
    relative->Hide();
    placed->Hide();

    // The label of PixelAndRelativePlacementPutTheTextInTheSameBox, drawn there in 24-pixel type
    // in a 60 x 30 box at (32, 16), here in layout units.
    GUILabel* label = AddRedLabel(layer, L"AB");
    UseShanghai(*label, 24.0f * kUnitsPerPixel);
    label->placement = GUIElement::kPixels;
    label->position = DirectX::XMFLOAT2(32.0f * kUnitsPerPixel, 16.0f * kUnitsPerPixel);
    label->size = DirectX::XMFLOAT2(60.0f * kUnitsPerPixel, 30.0f * kUnitsPerPixel);
    const std::vector<Colour> scaled = Composite();
    camera->RemoveComponent(layer);

    GUILayer* pixels = camera->AddComponent<GUILayer>();
    GUILabel* reference = AddRedLabel(pixels, L"AB");
    reference->position = DirectX::XMFLOAT2(32.0f, 16.0f);
    reference->size = DirectX::XMFLOAT2(60.0f, 30.0f);
    const std::vector<Colour> unscaled = Composite();
    const Coverage scaledText = MeasureCoverage(scaled, kTargetWidth, kScene, PixelRect{32, 16, 92, 46}, kRed);
    EXPECT_GT(scaledText.changedInside, 20);
    EXPECT_EQ(scaledText.changedOutside, 0);
    // The same outlines at the same size, give or take a pixel of the smoothed edges.
    const PixelRect scaledInk = ChangedBounds(scaled, kTargetWidth, kScene);
    const PixelRect ink = ChangedBounds(unscaled, kTargetWidth, kScene);
    ASSERT_GT(ink.right - ink.left, 10);
    EXPECT_NEAR(scaledInk.left, ink.left, 1);
    EXPECT_NEAR(scaledInk.top, ink.top, 1);
    EXPECT_NEAR(scaledInk.right, ink.right, 1);
    EXPECT_NEAR(scaledInk.bottom, ink.bottom, 1);
}

// An element made before a resize follows the layer's new scale, quads and text alike.
TEST_F(GUICompositing, ElementsFollowTheirLayersScaleAfterAResize)
{
    GUILayer* layer = camera->AddComponent<GUILayer>(GUILayer::Layout::Design1080);
    GUITexture* image = layer->AddElement<GUITexture>();
    image->position = DirectX::XMFLOAT2(0.5f, 0.5f);
    image->size = DirectX::XMFLOAT2(320.0f, 160.0f);
    image->SetTextureAndShow(SolidTexture(L"GUITestYellow", 0xFF00FFFFu));
    GUILabel* label = AddRedLabel(layer, L"AB");
    UseShanghai(*label, 240.0f);
    label->position = DirectX::XMFLOAT2(100.0f, 700.0f);
    label->size = DirectX::XMFLOAT2(600.0f, 300.0f);

    // 192 x 108: a tenth of the design; the image is 32 x 16 pixels around the centre (96, 54), the
    // label's box (10, 70) to (70, 100).
    camera->Resize(192, 108);
    ASSERT_FLOAT_EQ(layer->GetScale(), 0.1f);
    const std::vector<Colour> pixels = Composite();
    const Coverage quad = MeasureCoverage(pixels, 192, kScene, PixelRect{80, 46, 112, 62}, kYellow);
    EXPECT_EQ(quad.exactInside, 32 * 16);
    const Coverage text = MeasureCoverage(pixels, 192, kScene, PixelRect{10, 70, 70, 100}, kRed);
    EXPECT_GT(text.changedInside, 20);
    EXPECT_EQ(text.changedOutside, 32 * 16) << "outside the label's box only the image";
}

TEST_F(GUICompositing, LaterLayersAreDrawnOverEarlierOnes)
{
    GUILayer* below = camera->AddComponent<GUILayer>();
    GUITexture* yellow = below->AddElement<GUITexture>();
    yellow->position = DirectX::XMFLOAT2(0.5f, 0.5f);
    yellow->size = DirectX::XMFLOAT2(16.0f, 16.0f);
    yellow->SetTextureAndShow(SolidTexture(L"GUITestYellow", 0xFF00FFFFu));

    GUILayer* above = camera->AddComponent<GUILayer>();
    GUITexture* red = above->AddElement<GUITexture>();
    red->position = DirectX::XMFLOAT2(0.5f, 0.5f);
    red->size = DirectX::XMFLOAT2(8.0f, 8.0f);
    red->SetTextureAndShow(SolidTexture(L"GUITestRed", 0xFF0000FFu));

    const std::vector<Colour> pixels = Composite();
    const Coverage redCoverage = MeasureCoverage(pixels, kTargetWidth, kScene, PixelRect{60, 28, 68, 36}, kRed);
    EXPECT_EQ(redCoverage.exactInside, 64);
    const Coverage all = MeasureCoverage(pixels, kTargetWidth, kScene, PixelRect{56, 24, 72, 40}, kYellow);
    EXPECT_EQ(all.exactInside, 16 * 16 - 64);
    EXPECT_EQ(all.changedOutside, 0);
}

TEST_F(GUICompositing, AHiddenLayerLeavesTheEyeTargetUnchanged)
{
    GUILayer* layer = camera->AddComponent<GUILayer>();
    AddRedLabel(layer, L"Zorvat");
    layer->Hide();
    const Coverage coverage = MeasureCoverage(Composite(), kTargetWidth, kScene, PixelRect{0, 0, 0, 0}, kRed);
    EXPECT_EQ(coverage.changedOutside, 0);
    layer->Show();
    const Coverage shown =
        MeasureCoverage(Composite(), kTargetWidth, kScene, PixelRect{0, 0, kTargetWidth, kTargetHeight}, kRed);
    EXPECT_GT(shown.changedInside, 0);
}

namespace
{
// A label that counts how often its text is drawn.
class CountingLabel : public GUILabel
{
public:
    void Draw(D3DClass& device, uint64_t layerId) override
    {
        ++draws;
        GUILabel::Draw(device, layerId);
    }
    int draws = 0;
};
}   // namespace

// Text is drawn again only when something the layer shows has changed; in between, frames show the
// last drawing unchanged, also while a second layer shares the layer texture.
TEST_F(GUICompositing, TextIsDrawnAgainOnlyWhenTheLayerChanges)
{
    GUILayer* layer = camera->AddComponent<GUILayer>();
    CountingLabel* label = layer->AddElement<CountingLabel>();
    UseShanghai(*label, 24.0f);
    label->color = DirectX::XMFLOAT4(kRed.r, kRed.g, kRed.b, kRed.a);
    label->text = L"Zorvat";
    GUILayer* other = camera->AddComponent<GUILayer>();
    GUITexture* yellow = other->AddElement<GUITexture>();
    yellow->position = DirectX::XMFLOAT2(0.8f, 0.5f);
    yellow->size = DirectX::XMFLOAT2(8.0f, 8.0f);
    yellow->SetTextureAndShow(SolidTexture(L"GUITestCachedYellow", 0xFF00FFFFu));

    const std::vector<Colour> first = Composite();
    EXPECT_EQ(label->draws, 1);
    const std::vector<Colour> second = Composite();
    EXPECT_EQ(label->draws, 1) << "nothing changed";
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(Colour)), 0);

    struct Change
    {
        const char* what;
        void (*apply)(CountingLabel&);
    };
    const Change changes[] = {
        {"text", [](CountingLabel& l) { l.text = L"Taverlin"; }},
        {"colour", [](CountingLabel& l) { l.color.y = 1.0f; }},
        {"position", [](CountingLabel& l) { l.position.x += 3.0f; }},
    };
    std::vector<Colour> previous = second;
    int expectedDraws = 1;
    for (const Change& change : changes)
    {
        change.apply(*label);
        const std::vector<Colour> changed = Composite();
        EXPECT_EQ(label->draws, ++expectedDraws) << change.what;
        EXPECT_NE(std::memcmp(changed.data(), previous.data(), changed.size() * sizeof(Colour)), 0) << change.what;
        previous = changed;
    }

    // Hidden and shown again with nothing changed: the last drawing comes back without drawing.
    layer->Hide();
    const Coverage hidden = MeasureCoverage(Composite(), kTargetWidth, kScene, PixelRect{96, 28, 110, 36}, kYellow);
    EXPECT_GT(hidden.exactInside, 0) << "the other layer still shows";
    EXPECT_EQ(label->draws, expectedDraws);
    layer->Show();
    const std::vector<Colour> shown = Composite();
    EXPECT_EQ(label->draws, expectedDraws);
    EXPECT_EQ(std::memcmp(shown.data(), previous.data(), shown.size() * sizeof(Colour)), 0);
}
