/*
 * Adds one GUITexture to the layer at construction and afterwards only retimes it: Flash sets its
 * lifetime and fade times from a duration, and Reset hides it. Neither does anything without an
 * image.
 */
#include "game/HitIndicator.h"

#include "scene/GUILayer.h"
#include "scene/GUITexture.h"

namespace
{
constexpr int32_t kFadeInCurve = 2;
constexpr int32_t kFadeOutCurve = 4;
// The fades are shares of the flash: a 1 s flash fades in over 0.15 s and out over 0.6 s.
constexpr float kFadeInShare = 0.15f;
constexpr float kFadeOutShare = 0.6f;
}   // namespace

HitIndicator::HitIndicator(ComponentOwner<GameObject>* owner, GUILayer* layer, Texture* texture,
                           const DirectX::XMFLOAT2& position, const DirectX::XMFLOAT2& size)
    : Component<GameObject>(owner)
{
    if (!layer)
        return;
    image = layer->AddElement<GUITexture>();
    image->SetTexture(texture);
    image->placement = GUIElement::kRelative;
    image->position = position;
    image->size = size;
    image->fadeInCurve = kFadeInCurve;
    image->fadeOutCurve = kFadeOutCurve;
}

void HitIndicator::Flash(float duration)
{
    if (!image)
        return;
    // Read before being zeroed: a new 1 s flash arriving 0.3 s into a running one gets lifetime
    // 1.3 s, counted from 0 again.
    const float alreadyShown = image->elapsed;
    image->SetVisible(true);
    image->lifetime = alreadyShown + duration;
    image->elapsed = 0.0f;
    image->fadeInTime = kFadeInShare * duration;
    image->fadeOutTime = kFadeOutShare * duration;
}

void HitIndicator::Reset()
{
    if (image)
        image->Hide();
}
