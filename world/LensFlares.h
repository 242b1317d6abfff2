#pragma once
// The classic sprite lens flare of a light, as a component of a game object: a camera-facing shine
// billboard at the light (this renderable, pass "SunRenderPass") and a row of flare sprites between
// the light and the view direction (pass "LensFlarePass"), faded in as the camera looks towards the
// light. Nothing in the game creates one: the screen-space flares are used instead. The flare
// renderables are destroyed with the component; textures and materials stay with their managers.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math/XMath.h"
#include "scene/Component.h"
#include "scene/Renderable.h"

class Camera;
class GameObject;
class ILight;
class Texture;

// One flare sprite: where it sits as factors of the light's offsets along the camera's right and up
// axes, its size, and which flare texture it shows (16 bytes).
struct LensFlareRecord
{
    float rightFactor;
    float upFactor;
    float size;
    int32_t textureIndex;
};
static_assert(sizeof(LensFlareRecord) == 16, "a flare record is 16 bytes");

class LensFlares : public Renderable, public Component<GameObject>
{
public:
    LensFlares(ComponentOwner<GameObject>* owner, ILight* light, const std::wstring& shineTexture,
               const std::vector<std::wstring>& flareTextures, const std::vector<LensFlareRecord>& flares,
               float flareScale, const DirectX::XMFLOAT2& shineScale);
    // Destroys the flare renderables.
    ~LensFlares() override;

    // The visible-for-flares flag.
    bool QueryGeometry(const Camera* camera, uint32_t flags) override;
    // Places the shine and the flares for the camera (the game-object manager's main camera unless
    // one was given).
    void Update() override;

    // The camera whose view the flares follow; null: the manager's main camera.
    void SetCamera(Camera* camera) { viewCamera = camera; }
    const std::vector<Renderable*>& GetFlareRenderables() const { return flareRenderables; }
    bool IsVisibleForFlares() const { return visibleForFlares; }

    // Alpha of the shine for s = t^2 (t the cosine between the view and the light direction) and the
    // light colour's fourth component: (4 s)^6 x 0.00039 x 0.75 x w.
    static float ShineAlpha(float s, float w);

private:
    std::vector<Texture*> flareTextures;
    Texture* shineTexture = nullptr;
    std::vector<LensFlareRecord> flares;
    std::vector<Renderable*> flareRenderables;
    DirectX::XMFLOAT2 shineScale;
    float flareScale = 1.0f;
    ILight* light = nullptr;
    bool visibleForFlares = true;
    Camera* viewCamera = nullptr;
};
