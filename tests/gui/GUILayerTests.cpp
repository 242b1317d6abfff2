// GUI layers on a camera: their texture, pass and Direct2D target, their elements, registration with
// the compositor, resizes, and the per-element constant buffer checked against the GUI shaders.

#include "GUITestEnvironment.h"

#include "core/Application.h"
#include "core/Configuration.h"
#include "graphics/D3DClass.h"
#include "graphics/Material.h"
#include "graphics/RenderPass.h"
#include "graphics/Texture.h"
#include "scene/Camera.h"
#include "scene/GUICompositor.h"
#include "scene/GUILabel.h"
#include "scene/GUILayer.h"
#include "scene/GUITexture.h"
#include "tests/support/GpuReadback.h"
#include "tests/support/TestApplication.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace
{
// Each test starts the shared GUI application, takes the device and compositor from it, and makes
// a new camera of the window's size; the camera is held in a unique_ptr so a test can reset it to
// delete the camera together with its layers.
class GUILayers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here ends the test before the body uses any of the null pointers below.
        ASSERT_TRUE(StartGUITestApplication());
        device = Application::GetD3DClass();
        compositor = Application::GetGUICompositor();
        camera = MakeTestCamera();
    }

    bool Registered(const GUILayer* layer) const
    {
        const std::vector<GUILayer*>& layers = compositor->GetLayers();
        return std::find(layers.begin(), layers.end(), layer) != layers.end();
    }

    D3DClass* device = nullptr;
    GUICompositor* compositor = nullptr;
    std::unique_ptr<Camera> camera;
};

// Compares addresses only and never dereferences them, so it can look for a pointer whose object
// has already been deleted; T is the list's own pointer type and item is taken untyped.
template <class T> bool Contains(const std::vector<T>& list, const void* item)
{
    return std::find_if(list.begin(), list.end(), [item](const T& entry) { return entry == item; }) != list.end();
}

// What the frame worker does to a destroyed renderable at the end of the frame.
void DeleteLikeTheFrameWorker(Renderable* renderable)
{
    // The renderable leaves every renderable list before its memory is freed, so no list keeps the
    // pointer after delete.
    renderable->Destroy();
    RemoveFromRenderableLists({renderable});
    delete renderable;
}
}   // namespace

TEST_F(GUILayers, LayerCopiesTheEyeTargetAndRegistersWithTheCompositor)
{
    Texture* eyeTarget = camera->GetCurrentRenderTarget();
    ASSERT_NE(eyeTarget, nullptr);
    GUILayer* first = camera->AddComponent<GUILayer>();
    GUILayer* second = camera->AddComponent<GUILayer>();
    // Components get consecutive ids in the order they are added.
    EXPECT_EQ(second->GetId(), first->GetId() + 1);
    EXPECT_EQ(camera->GetComponents().back(), second);

    Texture* texture = first->GetTextTexture();
    ASSERT_NE(texture, nullptr);
    // The text texture matches the eye target's size, format and bind flags, and its name is
    // derived from the eye target's name.
    EXPECT_EQ(texture->name, eyeTarget->name + L"_textCopy");
    EXPECT_EQ(texture->description.Width, eyeTarget->description.Width);
    EXPECT_EQ(texture->description.Height, eyeTarget->description.Height);
    EXPECT_EQ(texture->description.Format, eyeTarget->description.Format);
    EXPECT_EQ(texture->description.BindFlags, eyeTarget->description.BindFlags);
    // Both layers of one camera ask for the same name and get the same texture.
    EXPECT_EQ(second->GetTextTexture(), texture);

    // A default layer lays out in texture pixels, so its size equals the 128 x 64 target and its
    // scale is 1.
    EXPECT_EQ(first->GetSize().x, float(kTargetWidth));
    EXPECT_EQ(first->GetSize().y, float(kTargetHeight));
    EXPECT_EQ(first->GetScale(), 1.0f);
    EXPECT_FALSE(first->IsHidden());

    RenderPass* pass = first->GetRenderPass();
    ASSERT_NE(pass, nullptr);
    EXPECT_EQ(pass->GetName(), L"GUIRenderpass");
    EXPECT_TRUE(pass->AreShadersCreated());
    // The GUI pass draws into the text texture, not into the camera's eye target.
    ASSERT_EQ(pass->GetRenderTargets().size(), 1u);
    EXPECT_EQ(pass->GetRenderTargets()[0], texture);
    EXPECT_EQ(pass->GetViewports()[0].Width, float(kTargetWidth));

    // The text renderer keeps a Direct2D target per layer id, so each of the two ids needs its
    // own.
    EXPECT_NE(device->GetTextRenderer().GetLayerRenderTarget(first->GetId()), nullptr);
    EXPECT_NE(device->GetTextRenderer().GetLayerRenderTarget(second->GetId()), nullptr);
    // The compositor lists layers in the order they were created.
    ASSERT_EQ(compositor->GetLayers().size(), 2u);
    EXPECT_EQ(compositor->GetLayers()[0], first);
    EXPECT_EQ(compositor->GetLayers()[1], second);
}

TEST_F(GUILayers, DeletedLayersLeaveTheCompositorAndTheLastTakesTheirPlace)
{
    GUILayer* a = camera->AddComponent<GUILayer>();
    GUILayer* b = camera->AddComponent<GUILayer>();
    GUILayer* c = camera->AddComponent<GUILayer>();
    // Removing a layer moves the last one into the freed slot: [a, b, c] without a becomes [c, b],
    // not [b, c].
    camera->RemoveComponent(a);
    ASSERT_EQ(compositor->GetLayers().size(), 2u);
    EXPECT_EQ(compositor->GetLayers()[0], c);
    EXPECT_EQ(compositor->GetLayers()[1], b);

    // Deleting the camera deletes its layers.
    camera.reset();
    EXPECT_TRUE(compositor->GetLayers().empty());
}

TEST_F(GUILayers, ElementsStartHiddenInOrderAndJoinTheLayersPass)
{
    GUILayer* layer = camera->AddComponent<GUILayer>();
    GUILabel* label = layer->AddElement<GUILabel>();
    GUITexture* image = layer->AddElement<GUITexture>();

    ASSERT_EQ(layer->GetElements().size(), 2u);
    EXPECT_EQ(layer->GetElements()[0], label);
    EXPECT_EQ(layer->GetElements()[1], image);
    // New elements are invisible until a caller shows them.
    EXPECT_FALSE(label->IsVisible());
    EXPECT_FALSE(image->IsVisible());
    EXPECT_EQ(label->GetLayer(), layer);
    EXPECT_EQ(image->GetId(), label->GetId() + 1);

    // The layer's pass draws the elements in the order they were added.
    const std::vector<Renderable*>& drawList = layer->GetRenderPass()->GetRenderables();
    ASSERT_EQ(drawList.size(), 2u);
    EXPECT_EQ(drawList[0], label);
    EXPECT_EQ(drawList[1], image);
    // The label has no pass names of its own; it is drawn only because the layer put it into its
    // pass.
    EXPECT_TRUE(label->GetRenderPassNames().empty());

    // Label defaults: pixels at (0, 0), dark green, 10-point "Arial", justified.
    EXPECT_EQ(label->placement, GUIElement::kPixels);
    EXPECT_EQ(label->color.y, 0.3921569f);
    EXPECT_EQ(label->textFormat.fontFamily, L"Arial");
    EXPECT_EQ(label->textFormat.size, 10.0f);
    EXPECT_EQ(label->textFormat.textAlignment, 3);
    // The device can build a text format object from the label's default format.
    EXPECT_NE(device->GetTextFormat(label->textFormat), nullptr);
    // Images are placed relative to the target and have a material of their own.
    EXPECT_EQ(image->placement, GUIElement::kRelative);
    ASSERT_NE(image->GetMaterial(), nullptr);
    EXPECT_NE(image->GetMaterial(), label->GetMaterial());
    // The image material has its own sampler on the pixel stage, one in all.
    EXPECT_EQ(image->GetMaterial()->GetSamplers(Material::PixelStage).size(), 1u);
}

TEST_F(GUILayers, ADeletedElementLeavesItsLayerAndAnElementOutlivesItsLayer)
{
    GUILayer* layer = camera->AddComponent<GUILayer>();
    GUILabel* kept = layer->AddElement<GUILabel>();
    GUILabel* gone = layer->AddElement<GUILabel>();
    // The layer drops the deleted element from both its element list and its pass's draw list.
    DeleteLikeTheFrameWorker(gone);
    ASSERT_EQ(layer->GetElements().size(), 1u);
    EXPECT_EQ(layer->GetElements()[0], kept);
    EXPECT_FALSE(Contains(layer->GetRenderPass()->GetRenderables(), gone));

    // The layer goes first; the element lives on until it is deleted, and then touches no layer.
    camera->RemoveComponent(layer);
    // Removing the layer clears the layer pointer of each element that is still alive.
    EXPECT_EQ(kept->GetLayer(), nullptr);
    // Deleting the orphaned element afterwards must not reach back into the freed layer.
    DeleteLikeTheFrameWorker(kept);
}

// The texture, the pass and the Direct2D target follow the camera's size; the scale follows the new
// size alone: 1 for a layer in texture pixels, the tighter of width / 1920 and height / 1080 for
// one of the 1080 design, whose size in layout units keeps the design's extent in that direction.
TEST_F(GUILayers, ResizeWorksTheScaleOutFromTheNewSize)
{
    GUILayer* pixels = camera->AddComponent<GUILayer>();
    GUILayer* design = camera->AddComponent<GUILayer>(GUILayer::Layout::Design1080);
    struct Step
    {
        int width, height;
        float scale;         // of the design layer
        float layoutWidth;   // of the design layer, layout units
        float layoutHeight;
    };
    // The design scale is min(width / 1920, height / 1080), and the layout size is the pixel size
    // divided by it. For 1280 x 1024 the scale is min(0.667, 0.948) = 2/3, giving 1920 x 1536. For
    // 256 x 128 the scale is min(0.133, 0.119) = 128/1080, giving 2160 x 1080.
    const Step steps[] = {
        {1280, 720, 2.0f / 3.0f, 1920.0f, 1080.0f},     {1920, 1080, 1.0f, 1920.0f, 1080.0f},
        {1920, 1200, 1.0f, 1920.0f, 1200.0f},           {2560, 1080, 1.0f, 2560.0f, 1080.0f},
        {1280, 1024, 2.0f / 3.0f, 1920.0f, 1536.0f},    {2560, 1440, 4.0f / 3.0f, 1920.0f, 1080.0f},
        {256, 128, 128.0f / 1080.0f, 2160.0f, 1080.0f},
    };
    for (const Step& step : steps)
    {
        // One resize of the camera updates both layers' textures, passes and Direct2D targets.
        camera->Resize(step.width, step.height);
        EXPECT_EQ(pixels->GetScale(), 1.0f) << step.width << " x " << step.height;
        EXPECT_EQ(pixels->GetSize().x, float(step.width));
        EXPECT_EQ(pixels->GetSize().y, float(step.height));
        // The design values come from divisions, so they are compared within float rounding; the
        // pixel layer's values are compared exactly.
        EXPECT_FLOAT_EQ(design->GetScale(), step.scale) << step.width << " x " << step.height;
        EXPECT_FLOAT_EQ(design->GetSize().x, step.layoutWidth) << step.width << " x " << step.height;
        EXPECT_FLOAT_EQ(design->GetSize().y, step.layoutHeight) << step.width << " x " << step.height;
        // Whatever the layout, the GPU and Direct2D sizes are always the camera's size in pixels.
        for (const GUILayer* layer : {pixels, design})
        {
            EXPECT_EQ(layer->GetTextTexture()->description.Width, UINT(step.width));
            EXPECT_EQ(layer->GetTextTexture()->description.Height, UINT(step.height));
            ASSERT_EQ(layer->GetRenderPass()->GetRenderTargets().size(), 1u);
            EXPECT_EQ(layer->GetRenderPass()->GetViewports()[0].Width, float(step.width));
            ID2D1RenderTarget* target = device->GetTextRenderer().GetLayerRenderTarget(layer->GetId());
            ASSERT_NE(target, nullptr);
            EXPECT_EQ(target->GetSize().width, float(step.width));
            EXPECT_EQ(target->GetSize().height, float(step.height));
        }
    }
    // At 16:9 the design's size is exact, for the pixel arithmetic of the layer's users.
    camera->Resize(1600, 900);
    // 1600 / 1920 and 900 / 1080 both give a scale of 5/6, and EXPECT_EQ demands that dividing
    // back gives exactly 1920 and 1080, not merely within a few ULPs.
    EXPECT_EQ(design->GetSize().x, 1920.0f);
    EXPECT_EQ(design->GetSize().y, 1080.0f);
}

TEST_F(GUILayers, TextIsDrawnIntoTheResizedTarget)
{
    GUILayer* layer = camera->AddComponent<GUILayer>();
    GUILabel* label = layer->AddElement<GUILabel>();
    UseShanghai(*label, 24.0f);
    // Pure green, so pixels fully covered by a glyph can be matched against it exactly.
    label->color = DirectX::XMFLOAT4(0.0f, 1.0f, 0.0f, 1.0f);
    label->text = L"Zorvat";
    // The label's position is set after the resize, past the old 128 x 64 bounds, so text there
    // shows that the Direct2D target really grew.
    camera->Resize(256, 128);
    // Beyond the size the layer had before.
    label->position = DirectX::XMFLOAT2(150.0f, 70.0f);

    // A dark blue background, distinct from the green text, so changed pixels can be told apart.
    const Colour scene{0.0f, 0.0f, 0.25f, 1.0f};
    ClearTexture(*device, *camera->GetCurrentRenderTarget(), scene);
    // The compositor draws the layers onto the camera's eye target, which was cleared just before.
    compositor->Render(camera.get());
    const std::vector<Colour> pixels = ReadColours(*device, *camera->GetCurrentRenderTarget());
    ASSERT_EQ(pixels.size(), 256u * 128u);
    // The rectangle runs from the label's position to the target's bottom-right corner. Any
    // changed pixel outside it fails the test. Edge pixels blended with the background count as
    // changed but not as exact.
    const Coverage coverage =
        MeasureCoverage(pixels, 256, scene, PixelRect{150, 70, 256, 128}, Colour{0.0f, 1.0f, 0.0f, 1.0f});
    EXPECT_GT(coverage.changedInside, 40);
    EXPECT_GT(coverage.exactInside, 10);
    EXPECT_EQ(coverage.changedOutside, 0);
}

TEST_F(GUILayers, ElementConstantsFollowPlacementAndScale)
{
    GUILayer* layer = camera->AddComponent<GUILayer>();
    GUITexture* image = layer->AddElement<GUITexture>();
    image->size = DirectX::XMFLOAT2(40.0f, 20.0f);
    image->alpha = 0.25f;
    image->color = DirectX::XMFLOAT4(0.1f, 0.2f, 0.3f, 0.4f);

    struct Case
    {
        int placement;
        DirectX::XMFLOAT2 position;
        float scale;
        DirectX::XMFLOAT2 expectedPosition;
        DirectX::XMFLOAT2 expectedSize;
    };
    // In pixel placement the position is divided by the target size: (32, 48) over 128 x 64 gives
    // (0.25, 0.75). Relative positions pass through unchanged. The size is always multiplied by
    // the scale: 40 x 20 at 1.5 gives 60 x 30.
    const Case cases[] = {
        {GUIElement::kPixels, {32.0f, 48.0f}, 1.0f, {0.25f, 0.75f}, {40.0f, 20.0f}},
        {GUIElement::kRelative, {0.3f, 0.6f}, 1.0f, {0.3f, 0.6f}, {40.0f, 20.0f}},
        {GUIElement::kRelative, {0.3f, 0.6f}, 1.5f, {0.3f, 0.6f}, {60.0f, 30.0f}},
        // Layout units times the scale: (48, 72) pixels of the 128 x 64 target.
        {GUIElement::kPixels, {32.0f, 48.0f}, 1.5f, {0.375f, 1.125f}, {60.0f, 30.0f}},
    };
    for (const Case& c : cases)
    {
        image->placement = c.placement;
        image->position = c.position;
        // A static function: the camera supplies the target size, and the scale is passed in
        // rather than read from the layer.
        const GUIElementConstants constants = GUILayer::BuildElementConstants(camera.get(), image, c.scale);
        EXPECT_EQ(constants.TargetSize.x, float(kTargetWidth));
        EXPECT_EQ(constants.TargetSize.y, float(kTargetHeight));
        EXPECT_FLOAT_EQ(constants.ElementPosition.x, c.expectedPosition.x);
        EXPECT_FLOAT_EQ(constants.ElementPosition.y, c.expectedPosition.y);
        EXPECT_FLOAT_EQ(constants.ElementSize.x, c.expectedSize.x);
        EXPECT_FLOAT_EQ(constants.ElementSize.y, c.expectedSize.y);
        EXPECT_EQ(constants.ElementFlags, 0);
        EXPECT_EQ(constants.ElementAlpha, 0.25f);
        EXPECT_EQ(constants.ElementColor.z, 0.3f);
        // ElementOne is expected to be 1 in every case, whatever the placement or scale.
        EXPECT_EQ(constants.ElementOne, 1.0f);
    }

    // The upload writes the same bytes into "GUIElementBuffer".
    GUILayer::UploadElementConstants(camera.get(), image, 1.5f);
    ID3D11Buffer** buffer = device->FindConstantBuffer(L"GUIElementBuffer");
    ASSERT_NE(buffer, nullptr);
    const std::vector<uint8_t> bytes = ReadBufferBytes(*device, *buffer);
    // The buffer on the GPU is 64 bytes long.
    ASSERT_EQ(bytes.size(), 64u);
    const GUIElementConstants expected = GUILayer::BuildElementConstants(camera.get(), image, 1.5f);
    // Only the first 52 bytes are compared; the buffer's last 12 bytes are left unchecked.
    EXPECT_EQ(std::memcmp(bytes.data(), &expected, 52), 0);
}
