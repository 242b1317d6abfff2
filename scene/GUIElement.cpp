/*
 * Builds GUI elements as renderables that own their quad, run each element's fade and lifetime
 * clock, and write each element's drawing state into a byte record. The layer calls Update on
 * visible elements once per frame and compares the concatenated records between frames to decide
 * whether its texture must be drawn again. QueryGeometry decides per draw whether the layer's quad
 * pass draws the element at all.
 */
#include "scene/GUIElement.h"

#include "core/MathHelpers.h"
#include "graphics/BufferContainerManager.h"
#include "graphics/Material.h"
#include "graphics/QuadGeometry.h"
#include "scene/GUILayer.h"

namespace
{
constexpr uint32_t kPixelStage = 16;
}   // namespace

// The id is the first base: it exists before the renderable part asks for the material.
GUIElement::GUIElement(MaterialSource materialSource)
    : UniqueId<GUIElement>(),
      Renderable(materialSource(GetId()), nullptr, BufferContainerManager::Instance()->Get(L"GUIBuffer"), {})
{
    // The quad is a member, so it does not exist yet while the Renderable base is built with null
    // geometry; it is attached here instead.
    quad = std::make_unique<QuadGeometry>();
    SetGeometry(quad.get());
}

GUIElement::~GUIElement()
{
    // The layer's destructor nulls this pointer for all its elements, so an element outliving its
    // layer does not touch it.
    if (layer)
        layer->RemoveElement(this);
}

// True as soon as one non-null texture is found; an empty list or a list of only null entries
// gives false. Camera and flags play no part.
bool GUIElement::QueryGeometry(const Camera* camera, uint32_t flags)
{
    const Material* material = GetMaterial();
    if (!material)
        return false;
    for (const Texture* texture : material->GetTextures(kPixelStage))
        if (texture)
            return true;
    return false;
}

void GUIElement::AppendContent(std::string& content) const
{
    // Bit 0 is visibility and bit 1 destruction, so showing, hiding or destroying the element
    // changes the record.
    const uint8_t flags = uint8_t((IsVisible() ? 1 : 0) | (IsDestroyed() ? 2 : 0));
    AppendBytes(content, &flags, sizeof(flags));
    AppendBytes(content, &placement, sizeof(placement));
    AppendBytes(content, &position, sizeof(position));
    AppendBytes(content, &size, sizeof(size));
    AppendBytes(content, &alpha, sizeof(alpha));
    AppendBytes(content, &color, sizeof(color));
    // Texture addresses are appended, not pixels: binding another texture counts as a change, new
    // contents in the same texture do not.
    if (const Material* material = GetMaterial())
        for (const Texture* texture : material->GetTextures(kPixelStage))
            AppendBytes(content, &texture, sizeof(texture));
}

void GUIElement::Update(float dt)
{
    elapsed += dt;

    // Fade-in rises from 0 at elapsed 0 to 1 at fadeInTime; fade-out stays 1 until fadeOutTime and
    // reaches 0 at twice that.
    float fadeIn = 1.0f;
    // For example, fadeInTime 2 and elapsed 0.5 give 1 - 1.5 / 2 = 0.25 as the curve's argument.
    if (fadeInTime > 0.0f)
        fadeIn = InterpolateEased(1.0f - (fadeInTime - elapsed) / fadeInTime, fadeInCurve, 0.0f, 1.0f);
    float fadeOut = 1.0f;
    // For example, fadeOutTime 2 and elapsed 3 give 1 - 1 / 2 = 0.5.
    if (fadeOutTime > 0.0f)
        fadeOut = InterpolateEased(1.0f - (elapsed - fadeOutTime) / fadeOutTime, fadeOutCurve, 0.0f, 1.0f);
    alpha = fadeOut < fadeIn ? fadeOut : fadeIn;

    // Alpha is already set for this frame before the element hides; the next Show resets the
    // clock.
    if (lifetime != 0.0f && elapsed > lifetime)
    {
        SetVisible(false);
        elapsed = 0.0f;
    }
}

void GUIElement::Show()
{
    SetVisible(true);
    // Restarting the clock replays the fade-in and the full lifetime.
    elapsed = 0.0f;
}

void GUIElement::Hide()
{
    // Elapsed is kept, and the layer advances only visible elements, so the clock stands still
    // while hidden.
    SetVisible(false);
}
