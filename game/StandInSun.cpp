/*
 * Builds one cascaded light at construction, points it along the fixed direction at a distance
 * tied to the camera's far plane, and hands it to the manager's light list, the sun light buffer
 * and the floor material. PreRender refits the cascades to the main camera and uploads the light
 * with fixed light and ambient colours. The destructor takes the light back out of the manager's
 * list.
 */
#include "game/StandInSun.h"

#include <algorithm>

#include "core/Application.h"
#include "core/Configuration.h"
#include "scene/Camera.h"
#include "scene/CascadeLightSource.h"
#include "scene/GameObject.h"
#include "scene/GameObjectManager.h"
#include "world/Reflective.h"
#include "world/SunLightBuffer.h"

using namespace DirectX;

namespace
{
const XMFLOAT3 kLightColour(1.0f, 0.95f, 0.85f);
const XMFLOAT3 kAmbientColour(0.085f, 0.15f, 0.125f);
// How far before the camera's far plane the light stands; pulls the cascades' near planes back.
constexpr float kDistanceFactor = 1.15f;
}   // namespace

constexpr XMFLOAT3 StandInSun::kDirection;

StandInSun::StandInSun(GameObject* owner, GameObjectManager* manager, Reflective* floorMaterial)
    : Component<GameObject>(owner), manager(manager)
{
    Camera* camera = manager ? manager->GetMainCamera() : nullptr;
    // Example: a far plane of 1000 puts the light 1150 units out. Without a camera the configured
    // far plane is used instead, with a default of 0.
    const float distance = (camera ? camera->GetFarPlane() : Configuration::GetFloat("Camera.FarPlane", 0.0f)) *
                           kDistanceFactor;
    light = std::make_unique<CascadeLightSource>(
        distance, uint32_t(std::max(Configuration::GetInt("ShadowMap.Resolution", 0), 0)),
        uint32_t(std::max(Configuration::GetInt("ShadowMap.ShadowCascades", 0), 0)), 0, XMFLOAT4(1, 1, 1, 1));
    const XMVECTOR direction = XMVector3Normalize(XMLoadFloat3(&kDirection));
    XMFLOAT3 travel;
    XMStoreFloat3(&travel, direction);
    light->SetDirection(travel);
    // The light stands opposite its travel direction, so it shines towards the origin. The
    // direction to the light is the reversed travel with a w of 0, marking it as a pure direction.
    light->SetPosition(XMFLOAT3(-travel.x * distance, -travel.y * distance, -travel.z * distance));
    light->SetDirectionToLight(XMFLOAT4(-travel.x, -travel.y, -travel.z, 0.0f));

    SunLightBuffer::Attach();
    if (manager)
        manager->AddLight(light.get());
    if (floorMaterial)
        floorMaterial->SetShadowMap(light.get());
}

StandInSun::~StandInSun()
{
    if (!manager || Application::GetGameObjectManager() != manager)
        return;
    std::vector<ILight*>& lights = manager->GetLights();
    // The light is removed by pointer, so every entry for it leaves the list; the light itself is
    // freed afterwards by its unique_ptr.
    lights.erase(std::remove(lights.begin(), lights.end(), light.get()), lights.end());
}

void StandInSun::PreRender()
{
    Camera* camera = manager ? manager->GetMainCamera() : nullptr;
    if (!camera)
        return;
    light->UpdateCascades(*camera);
    SunLightBuffer::Upload(*light, kLightColour, kAmbientColour);
}
