#pragma once
// A skill icon of the HUD: the icon, a cover that shrinks as the skill's cooldown runs out, the
// hotkey under it and, optionally, a ready marker near the screen centre. Reads the skill's timer
// through a pointer (ready at 0 or less). The images stay on the layer when the icon is deleted.

#include "platform/math/XMath.h"

#include <cstdint>
#include <string>

class GUILabel;
class GUILayer;
class GUITexture;

class GUISkill
{
public:
    // relative: 1 when position and size are fractions of the layer, 0 for pixels.
    GUISkill(GUILayer* layer, const DirectX::XMFLOAT2& position, const DirectX::XMFLOAT2& size,
             const std::wstring& hotkey, const std::wstring& textureName, const float* timer, float cooldown,
             int32_t relative);
    virtual ~GUISkill() = default;

    // Once per HUD update: the cover's height follows the remaining cooldown; the marker shows
    // once the timer is below 0; the caption and the marker keep their places on a resized layer.
    void Update();
    // A 30 x 30 marker at the offset in pixels from the screen centre.
    void SetCenterIndicator(const DirectX::XMFLOAT2& offset, const std::wstring& textureName);

    // Remaining share of the cooldown, 0 to 1; a cooldown of 0 or less is either over (timer at 0
    // or below) or full.
    static float RemainingShare(float timer, float cooldown);

    GUITexture* GetIcon() const { return icon; }
    GUITexture* GetOverlay() const { return overlay; }
    GUITexture* GetCenterMarker() const { return centerMarker; }
    GUILabel* GetCaption() const { return caption; }

private:
    // Puts the caption under the icon and the marker at its offset from the centre, for the
    // layer's present size.
    void Place();

    GUILayer* layer = nullptr;
    const float* timer = nullptr;
    float cooldown = 0.0f;
    GUITexture* overlay = nullptr;
    GUITexture* centerMarker = nullptr;
    float iconHeight = 0.0f;
    float iconY = 0.0f;
    int32_t relative = 1;
    GUITexture* icon = nullptr;
    GUILabel* caption = nullptr;
    float iconX = 0.0f;
    DirectX::XMFLOAT2 markerOffset{0.0f, 0.0f};   // layout units from the centre
};
