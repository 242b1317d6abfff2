#include "game/GameScene.h"

#include "core/Application.h"
#include "core/Configuration.h"
#include "game/MouseLook.h"
#include "graphics/TextureManager.h"
#include "scene/FirstPersonCamera.h"
#include "scene/GameObjectManager.h"
#include "scene/OculusFPController.h"
#include "world/ReflectionObject.h"
#include "world/Reflective.h"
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
}   // namespace

GameScene::GameScene() : BaseScene(new FirstPersonCamera(XMFLOAT3(0.0f, kEyeHeightMetres, -10.0f)))
{
    FirstPersonCamera* view = static_cast<FirstPersonCamera*>(GetCamera());
    view->AddComponent<MouseLook>(view);
    // Dusk sky until the sky itself is drawn.
    GetCamera()->SetClearColor(0.09f, 0.11f, 0.22f, 1.0f);
    // Worn as a head-mounted display when asked for; without a headset the controller only reports
    // it and the view stays on the window.
    if (Configuration::GetBool("Oculus.Enable", false))
        view->AddComponent<OculusFPController>();
}

GameScene::~GameScene() = default;

void GameScene::Load(GameObjectManager* manager)
{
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
