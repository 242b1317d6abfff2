#pragma once
// A GUI layer: a camera component that owns an off-screen colour texture of the camera target's size
// (named after the eye target + "_textCopy"), a render pass that draws the layer's image elements as
// quads into it, and a Direct2D target on the same texture into which labels write their text. The
// GUI compositor draws every layer once per eye and blends its texture over the camera's eye target.
// Layers are made only through Camera::AddComponent<GUILayer>() and live as long as the camera.
//
// Elements' pixel positions, pixel sizes and type sizes are in layout units: texture pixels, or the
// pixels of the 1920 x 1080 screen a layer's contents are designed on, scaled to the texture (see
// Layout). Relative positions are fractions of the texture either way.

#include "scene/CameraComponent.h"
#include "scene/UniqueId.h"

#include "platform/math/XMath.h"
#include "shaders/GUIElementBuffer.hlsli"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class Camera;
class D3DClass;
class GUIElement;
class RenderPass;
class Texture;
struct ID3D11Buffer;

class GUILayer : public CameraComponent, public UniqueId<GUILayer>
{
public:
    // What one layout unit is.
    enum class Layout
    {
        // A texture pixel, at any size: nothing is scaled.
        TexturePixels,
        // A pixel of the 1920 x 1080 design, scaled by one factor for both directions so that the
        // design fits the texture whole: min(width / 1920, height / 1080). A texture wider than 16:9
        // gives the layout more width, a narrower one more height.
        Design1080,
    };

    // The screen the Design1080 layout is drawn for.
    static constexpr float kLayoutWidthPixels = 1920.0f;
    static constexpr float kLayoutHeightPixels = 1080.0f;

    // The texture, its scale, the pass from "GUIRenderpass.GUIRenderpassInit", the
    // "GUIElementBuffer" in the container "GUIBuffer", the Direct2D target, and registration with
    // the GUI compositor. Without a device (or a camera target) the layer has no texture and draws
    // nothing.
    explicit GUILayer(Camera* camera, Layout layout = Layout::TexturePixels);
    // Leaves the compositor and lets go of its elements (they live on until destroyed).
    ~GUILayer() override;

    void PreRender() override {}
    // Follows the camera's size: the texture and the Direct2D target are made again at the new size
    // and the scale is worked out anew from it; elements follow from their next drawing on.
    void OnResize() override;

    // Makes a hidden element of kind T (GUILabel or GUITexture) on this layer and returns it.
    template <class T> T* AddElement()
    {
        T* element = new T();
        Adopt(element);
        return element;
    }

    // Updates the elements (UpdateElements), then draws them (DrawElements). Nothing while hidden.
    void Draw(D3DClass& device);
    // Advances the visible elements' clocks by the scaled frame time. Nothing while hidden.
    void UpdateElements();
    // Between BeginLayerDraw and EndLayerDraw: draws the quads, then lets every element draw its
    // text. Nothing while hidden.
    void DrawElements(D3DClass& device);

    // Whether the layer would now draw other pixels than when this was last asked (its elements'
    // content, its size and scale, the camera's size); true the first time and after
    // InvalidateContent. Call it after UpdateElements.
    bool TakeContentChange();
    // The next TakeContentChange reports a change (a failed or lost drawing).
    void InvalidateContent() { drawnContent.clear(); }
    // A texture of the layer texture's size that keeps the layer's last drawing, so that frames in
    // which nothing changed show it again instead of drawing the text anew; made (or resized) on
    // demand, null without a layer texture.
    Texture* GetCacheTexture();

    void Show() { hidden = false; }
    void Hide() { hidden = true; }
    bool IsHidden() const { return hidden; }

    Texture* GetTextTexture() const { return texture; }
    Layout GetLayout() const { return layout; }
    // Texture pixels per layout unit: 1 for TexturePixels; for Design1080 min(width / 1920,
    // height / 1080) of the texture (1 at 1920 x 1080, 2/3 at 1280 x 720).
    float GetScale() const { return scale; }
    // The layer's width and height in layout units: the texture's pixels divided by the scale, so
    // at least 1920 x 1080 for Design1080 (exactly that at 16:9); (0, 0) without a texture. Pixel
    // values worked out from the layer's size (a pixel length as a fraction of the layer, an image
    // that covers it) must use this size, not the texture's.
    DirectX::XMFLOAT2 GetSize() const { return layoutSize; }
    RenderPass* GetRenderPass() const { return pass; }
    const std::vector<GUIElement*>& GetElements() const { return elements; }

    // Takes the element out of the list (an element being deleted does this itself).
    void RemoveElement(GUIElement* element);

    // Writes "GUIElementBuffer" for one element drawn for the camera with the given scale.
    static void UploadElementConstants(const Camera* camera, const GUIElement* element, float scale);
    // The values UploadElementConstants writes: a pixel-placed position and the size in layout
    // units become texture pixels by the scale.
    static GUIElementConstants BuildElementConstants(const Camera* camera, const GUIElement* element, float scale);

private:
    void Adopt(GUIElement* element);
    // The scale and the layout size of the texture's present size.
    void UpdateScale();

    Texture* texture = nullptr;
    Texture* cache = nullptr;
    std::string drawnContent;   // the content record of the last drawing
    std::string content;        // scratch for the next record
    Layout layout = Layout::TexturePixels;
    float scale = 1.0f;
    DirectX::XMFLOAT2 layoutSize{0.0f, 0.0f};
    std::vector<GUIElement*> elements;
    RenderPass* pass = nullptr;
    bool hidden = false;
};
