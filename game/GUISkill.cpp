/*
 * Builds one HUD skill slot on a GUI layer and refreshes it from the skill's timer. The
 * constructor adds the icon, a cover image over it and a hotkey caption, and SetCenterIndicator
 * may add a marker. Place positions the caption and the marker from the layer's current size.
 * Update calls it every time, so a resized layer is followed, then sizes the cover by
 * RemainingShare and shows the marker once the timer is negative. The layer holds every element;
 * this class keeps pointers only.
 */
#include "game/GUISkill.h"

#include "graphics/TextFormat.h"
#include "graphics/TextureManager.h"
#include "scene/GUILabel.h"
#include "scene/GUILayer.h"
#include "scene/GUITexture.h"

#include <algorithm>

using namespace DirectX;

namespace
{
constexpr float kCaptionSize = 32.0f;
constexpr int kCaptionCentred = 2;
constexpr float kCaptionInset = 20.0f;   // pixels narrower than the icon
constexpr float kMarkerSize = 30.0f;     // pixels
}   // namespace

GUISkill::GUISkill(GUILayer* layer, const XMFLOAT2& position, const XMFLOAT2& size, const std::wstring& hotkey,
                   const std::wstring& textureName, const float* timer, float cooldown, int32_t relative)
    : layer(layer), timer(timer), cooldown(cooldown), iconHeight(size.y), iconY(position.y), relative(relative),
      iconX(position.x)
{
    if (!layer)
        return;
    // Icon and cover share one placement, but the caption is always in pixels, so Place converts
    // relative icon coordinates for it.
    const int32_t placement = relative ? GUIElement::kRelative : GUIElement::kPixels;
    TextFormat format(L"Shanghai", L"Data\\Font\\shanghai.ttf", kCaptionSize, kCaptionCentred);

    icon = layer->AddElement<GUITexture>();
    icon->SetTextureAndShow(TextureManager::Instance()->Get(textureName));
    icon->position = position;
    icon->size = size;
    icon->placement = placement;

    overlay = layer->AddElement<GUITexture>();
    overlay->SetTextureAndShow(TextureManager::Instance()->Get(L"AlphaRectangle.png"));
    overlay->position = position;
    overlay->size = XMFLOAT2(size.x, 0.0f);
    overlay->placement = placement;

    caption = layer->AddElement<GUILabel>();
    caption->textFormat = format;
    caption->color = XMFLOAT4(1.0f, 1.0f, 1.0f, 1.0f);
    caption->text = hotkey;
    caption->size.x = size.x - kCaptionInset;
    caption->placement = GUIElement::kPixels;
    // Positions the caption before it is shown.
    Place();
    caption->Show();
}

void GUISkill::Place()
{
    const XMFLOAT2 layerSize = layer->GetSize();
    if (caption)
    {
        // Pixel example: iconX 100, iconY 150, iconHeight 64 on a 1080-high layer puts the caption
        // at (100, 1080 − 150 + 32 = 962).
        if (relative)
            caption->position = XMFLOAT2(layerSize.x * iconX, (1.0f - iconY) * layerSize.y + iconHeight * 0.5f);
        else
            caption->position = XMFLOAT2(iconX, layerSize.y - iconY + iconHeight * 0.5f);
    }
    if (centerMarker)
        centerMarker->position = XMFLOAT2(layerSize.x > 0.0f ? markerOffset.x / layerSize.x + 0.5f : 0.5f,
                                          layerSize.y > 0.0f ? markerOffset.y / layerSize.y + 0.5f : 0.5f);
}

float GUISkill::RemainingShare(float timerValue, float cooldownValue)
{
    // Without a positive cooldown there is nothing to divide by, so any positive timer counts as
    // full cover and the rest as none.
    if (!(cooldownValue > 0.0f))
        return timerValue > 0.0f ? 1.0f : 0.0f;
    // Examples: timer 3 of 4 gives 0.75, timer 6 is clamped to 1, and timer −1 gives 0.
    const float share = timerValue / cooldownValue;
    return share > 0.0f ? std::min(share, 1.0f) : 0.0f;
}

void GUISkill::Update()
{
    if (layer)
        Place();
    if (!timer)
        return;
    const float r = RemainingShare(*timer, cooldown);
    if (overlay)
    {
        // Pixel example: iconHeight 64 and r 0.25 give a cover 16 high whose centre sits 24 below
        // iconY, half the 48 lost.
        const float covered = r * iconHeight;
        float d = iconHeight - covered;
        if (relative)
        {
            const float layerHeight = layer ? layer->GetSize().y : 0.0f;
            d = layerHeight > 0.0f ? d / layerHeight : 0.0f;
        }
        overlay->size.y = covered;
        overlay->position.y = iconY - d * 0.5f;
    }
    if (centerMarker)
    {
        // At exactly 0 the cover is already gone but the marker stays hidden. It appears only
        // below 0.
        if (*timer < 0.0f)
            centerMarker->Show();
        else
            centerMarker->Hide();
    }
}

void GUISkill::SetCenterIndicator(const XMFLOAT2& offset, const std::wstring& textureName)
{
    if (!layer)
        return;
    markerOffset = offset;
    centerMarker = layer->AddElement<GUITexture>();
    centerMarker->placement = GUIElement::kRelative;
    // Place runs before the marker is sized and shown, so it appears at its offset from the start.
    Place();
    centerMarker->size = XMFLOAT2(kMarkerSize, kMarkerSize);
    centerMarker->SetTextureAndShow(TextureManager::Instance()->Get(textureName));
}
