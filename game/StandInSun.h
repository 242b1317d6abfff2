#pragma once
// The world's light until the sky's sun drives it: a cascaded light from a fixed direction, as a
// component of a game object (the floor) so that it refits its cascades to the main camera after
// the camera's own PreRender, every eye. It registers the light for the shadow phase, gives the
// floor material its shadow map and fills "GOSunLightBuffer". Replace it with the sun as a whole.

#include <memory>

#include "platform/math/XMath.h"
#include "scene/Component.h"

class CascadeLightSource;
class GameObject;
class GameObjectManager;
class Reflective;

class StandInSun : public Component<GameObject>
{
public:
    // Late afternoon light from the south-west, travelling down at about 50 degrees.
    static constexpr DirectX::XMFLOAT3 kDirection{0.45f, -0.77f, 0.45f};

    StandInSun(GameObject* owner, GameObjectManager* manager, Reflective* floorMaterial);
    // Leaves the manager's light list when the application's manager still exists.
    ~StandInSun() override;

    void PreRender() override;

    CascadeLightSource* GetLight() const { return light.get(); }

private:
    GameObjectManager* manager = nullptr;
    std::unique_ptr<CascadeLightSource> light;
};
