#include "game/GameScene.h"

#include "core/Application.h"
#include "game/MouseLook.h"
#include "graphics/BufferContainerManager.h"
#include "graphics/CubeGeometry.h"
#include "graphics/MaterialManager.h"
#include "graphics/TextureManager.h"
#include "scene/FirstPersonCamera.h"
#include "scene/GameObject.h"
#include "scene/GameObjectManager.h"

using namespace DirectX;

namespace
{
// Eye height of a standing player, metres.
constexpr float kEyeHeightMetres = 1.8f;
// The ground plate: 200 m square, 0.2 m thick, its top at y = 0.
constexpr float kGroundSizeMetres = 200.0f;
constexpr float kGroundThicknessMetres = 0.2f;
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
    groundGeometry = std::make_unique<CubeGeometry>();
    Material* ground = MaterialManager::Instance()->Get(L"TexturedBaseMaterial");
    Transformation placement(XMFLOAT3(0.0f, -0.5f * kGroundThicknessMetres, 0.0f),
                             XMFLOAT3(kGroundSizeMetres, kGroundThicknessMetres, kGroundSizeMetres));
    manager->AddObject<GameObject>(placement, ground, groundGeometry.get(),
                                   BufferContainerManager::Instance()->Get(L"GOBuf"),
                                   std::vector<std::wstring>{L"DefaultRenderPass"});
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
