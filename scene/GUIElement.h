#pragma once
// One thing drawn on a GUI layer: a renderable screen quad with a placement, a colour and a fade
// curve. Elements are made only by GUILayer::AddElement, start hidden and are shown by the game;
// like every renderable they live until destroyed, and a deleted element leaves its layer.
//
// Placement mode 0 gives position in the layer's layout units (pixels, maybe of a scaled design:
// GUILayer::Layout), mode 1 as fractions of the target's size. An image's position is the centre of
// its quad, measured from the target's bottom-left corner; a label's position is the top-left
// corner of its text box (Direct2D's top-down direction). Width and height, and a label's type
// size, are layout units.

#include "scene/Renderable.h"
#include "scene/UniqueId.h"

#include "platform/math/XMath.h"

#include <cstdint>
#include <memory>
#include <string>

class D3DClass;
class GUILayer;
class Geometry;
class Material;

class GUIElement : public UniqueId<GUIElement>, public Renderable
{
public:
    // Leaves its layer's element list.
    ~GUIElement() override;

    // Only elements whose material carries a pixel-stage texture have a quad worth drawing; a label's
    // quad (no texture) is skipped, so no texture bound by an earlier draw shows through it.
    bool QueryGeometry(const Camera* camera, uint32_t flags) override;

    // Draws what the quad pass does not: a label's text on the layer's Direct2D target. Called by the
    // layer once per eye, between BeginLayerDraw and EndLayerDraw, whether the element is visible or not.
    virtual void Draw(D3DClass& device, uint64_t layerId) = 0;

    // Appends what decides the element's pixels on its layer (placement, position, size, alpha,
    // colour, visibility, the quad's textures; a label adds its text and format). Two equal records
    // draw the same pixels, so a layer whose elements' records did not change need not be drawn again.
    virtual void AppendContent(std::string& content) const;

    // Advances the element's clock by dt seconds: alpha follows the fade-in and fade-out curves, and
    // a lifetime that has run out hides the element and restarts its clock.
    void Update(float dt);
    // Visible from elapsed time 0.
    void Show();
    void Hide();

    GUILayer* GetLayer() const { return layer; }

    static constexpr int32_t kPixels = 0;
    static constexpr int32_t kRelative = 1;

    int32_t placement = kPixels;
    DirectX::XMFLOAT2 position{0.0f, 0.0f};
    DirectX::XMFLOAT2 size{0.0f, 0.0f};
    float alpha = 1.0f;
    DirectX::XMFLOAT4 color{1.0f, 1.0f, 1.0f, 1.0f};
    int32_t fadeInCurve = 1;   // InterpolateEased curve; 1 is linear
    float fadeInTime = 0.0f;   // seconds; 0 = no fade-in
    int32_t fadeOutCurve = 1;
    float fadeOutTime = 0.0f;   // seconds; 0 = no fade-out
    float lifetime = 0.0f;      // seconds; 0 = unlimited
    float elapsed = 0.0f;       // seconds since shown

protected:
    // Gives the element's material, named after the element's id if it likes.
    using MaterialSource = Material* (*)(uint64_t elementId);

    // A new quad, the container "GUIBuffer" and the material of the source; no render-pass names
    // (the layer's pass draws the element directly).
    explicit GUIElement(MaterialSource materialSource);

    // Appends the object representation of size bytes at data to a content record.
    static void AppendBytes(std::string& content, const void* data, size_t size)
    {
        content.append(static_cast<const char*>(data), size);
    }

private:
    friend class GUILayer;

    // The quad belongs to the element; the renderable keeps a plain pointer to it.
    std::unique_ptr<Geometry> quad;
    GUILayer* layer = nullptr;
};
