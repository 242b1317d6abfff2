#include "game/GameScene.h"

#include "core/Application.h"
#include "core/Configuration.h"
#include "game/MouseLook.h"
#include "graphics/TextureManager.h"
#include "scene/FirstPersonCamera.h"
#include "scene/GameObjectManager.h"
#include "world/Firmament.h"
#include "world/Moon.h"
#include "world/ReflectionObject.h"
#include "world/Reflective.h"
#include "world/Stars.h"
#include "world/Sun.h"
#include "world/TerrainFloor.h"

using namespace DirectX;

namespace
{
// Eye height of a standing player, metres.
constexpr float kEyeHeightMetres = 1.8f;
constexpr float kFloorHeightMetres = 0.0f;
const XMFLOAT4 kFloorColor(0.1f, 0.1f, 0.1f, 1.0f);
// The three shading values of the floor material, as its shaders read them.
constexpr float kFloorShading[3] = {0.4f, 0.8f, 6.0f};
// The sun's light stands a little beyond the far plane for the shadow cascades.
constexpr float kSunDistanceOverFarPlane = 1.15f;
constexpr float kMoonSize = 45.0f;
const XMFLOAT3 kMoonColour(0.3f, 0.025f, 0.025f);

// The sky with its sun (the scene's one light) and, when the stars are on, the moon and the stars.
Firmament* CreateSky(GameObjectManager* manager, Camera* camera)
{
    const float g = Configuration::GetFloat("ALS.PhaseFunction", 0.76f);
    Firmament* sky = manager->AddObject<Firmament>(camera, camera->GetFarPlane() * kSunDistanceOverFarPlane, g);
    if (Configuration::GetBool("Stars.Enable", false))
    {
        const float latitude = Configuration::GetFloat("World.Latitude", 0.0f);
        sky->SetMoon(manager->AddObject<Moon>(kMoonSize, latitude, kMoonColour));
        const XMFLOAT3 dust = Configuration::GetFloat3("Sky.Night.StarDustIntensity", XMFLOAT3(0.0f, 0.0f, 0.0f));
        sky->SetStars(manager->AddObject<Stars>(Configuration::GetFloat("Sky.Night.StarsIntensity", 0.0f), dust));
    }
    Sun* sun = sky->GetRequiredComponent<Sun>();
    // A missing sun leaves the light list empty rather than holding a null light.
    if (sun)
        manager->AddLight(sun->GetLight());
    return sky;
}
}   // namespace

GameScene::GameScene() : BaseScene(new FirstPersonCamera(XMFLOAT3(0.0f, kEyeHeightMetres, -10.0f)))
{
    FirstPersonCamera* view = static_cast<FirstPersonCamera*>(GetCamera());
    view->AddComponent<MouseLook>(view);
    // Dusk sky until the sky itself is drawn.
    GetCamera()->SetClearColor(0.09f, 0.11f, 0.22f, 1.0f);
}

GameScene::~GameScene() = default;

void GameScene::Load(GameObjectManager* manager)
{
    CreateSky(manager, GetCamera());

    // The reflection comes first: it creates the passes the floor material draws with.
    reflection = new ReflectionObject(GetCamera());

    // The floor material lives as long as the process (the shading materials' registry deletes it).
    Reflective* floorMaterial = new Reflective();
    floorMaterial->SetShadingParameters(kFloorShading[0], kFloorShading[1], kFloorShading[2]);
    TerrainFloor* floor = manager->AddObject<TerrainFloor>(kFloorHeightMetres, floorMaterial, kFloorColor);
    reflection->AddSurface(floor);
}

void GameScene::Reset()
{
    state = kStateNameEntry;
}

Texture* GameScene::GetSplashTexture()
{
    return TextureManager::Instance()->Get(L"TaverlinZorvat.png");
}

void CreateGameScene()
{
    Application* app = Application::Instance();
    app->SetScene(new GameScene());
    app->LoadScene();
}
