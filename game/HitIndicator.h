#pragma once
// A player component that flashes one image at the screen edge when the player is hit from that
// side: the image fades in quickly, holds and fades out over the flash's duration.

#include "scene/Component.h"

#include "platform/math/XMath.h"

class GameObject;
class GUILayer;
class GUITexture;
class Texture;

class HitIndicator : public Component<GameObject>
{
public:
    // The image on the layer with the texture (hidden), at the relative position with the size in
    // pixels; fades in on curve 2 and out on curve 4. Without a layer there is no image.
    HitIndicator(ComponentOwner<GameObject>* owner, GUILayer* layer, Texture* texture,
                 const DirectX::XMFLOAT2& position, const DirectX::XMFLOAT2& size);

    // Shows the image for the duration in seconds; a flash during a running flash lasts the
    // duration plus the time the running one had already been shown.
    void Flash(float duration);
    // Hides the image.
    void Reset() override;

    GUITexture* GetImage() const { return image; }

private:
    GUITexture* image = nullptr;
};
