#include "game/GameScene.h"

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/Debug.h"
#include "core/MyTime.h"
#include "core/SoundManager.h"
#include "game/EnemySpawner.h"
#include "game/GameSettings.h"
#include "game/Minimap.h"
#include "game/Player.h"
#include "game/PlayerInterface.h"
#include "game/ScoringSystem.h"
#include "graphics/MaterialManager.h"
#include "graphics/TextureManager.h"
#include "graphics/WavefrontGeometryManager.h"
#include "scene/FirstPersonCamera.h"
#include "scene/GUILayer.h"
#include "scene/GameObjectManager.h"
#include "scene/OculusFPController.h"
#include "scene/PhongShading.h"
#include "world/Firmament.h"
#include "world/HDRToneMapBloom.h"
#include "world/LensFlareComponent.h"
#include "world/LinearDepthBuffer.h"
#include "world/Moon.h"
#include "world/MotionBlur.h"
#include "world/ReflectionObject.h"
#include "world/Reflective.h"
#include "world/Stars.h"
#include "world/Sun.h"
#include "world/TerrainFloor.h"

using namespace DirectX;

namespace
{
constexpr float kFloorHeight = 0.0f;
const XMFLOAT4 kFloorColor(0.1f, 0.1f, 0.1f, 1.0f);
// The three shading values of the floor material, as its shaders read them.
constexpr float kFloorShading[3] = {0.4f, 0.8f, 6.0f};
constexpr float kDefaultPlayerHeight = 2.0f;
// Share of the player's height at which the camera stands before the player takes it.
constexpr float kCameraHeightShare = 0.9f;
// The sun's light stands a little beyond the far plane for the shadow cascades.
constexpr float kSunDistanceOverFarPlane = 1.15f;
constexpr float kMoonSize = 45.0f;
const XMFLOAT3 kMoonColour(0.3f, 0.025f, 0.025f);
// Texels to either side of the bloom's two blur passes.
constexpr int32_t kBloomBlurSize = 2;

// The sky with its sun (the scene's one light) and, when the stars are on, the moon and the stars.
Firmament* CreateSky(GameObjectManager* manager, Camera* camera)
{
    const float g = GameSettings::Number("ALS.PhaseFunction", 0.76f);
    Firmament* sky = manager->AddObject<Firmament>(camera, camera->GetFarPlane() * kSunDistanceOverFarPlane, g);
    if (Configuration::GetBool("Stars.Enable", false))
    {
        const float latitude = GameSettings::Number("World.Latitude", 0.0f);
        sky->SetMoon(manager->AddObject<Moon>(kMoonSize, latitude, kMoonColour));
        const XMFLOAT3 dust = Configuration::GetFloat3("Sky.Night.StarDustIntensity", XMFLOAT3(0.0f, 0.0f, 0.0f));
        sky->SetStars(manager->AddObject<Stars>(GameSettings::Number("Sky.Night.StarsIntensity", 0.0f), dust));
    }
    Sun* sun = sky->GetRequiredComponent<Sun>();
    // A missing sun leaves the light list empty rather than holding a null light. Every lit material,
    // those of the figures made later included, receives the sun's shadows.
    if (sun)
    {
        manager->AddLight(sun->GetLight());
        PhongShading::ReceiveShadowsFrom(sun->GetLight());
    }
    return sky;
}
}   // namespace

GameScene::GameScene() : BaseScene(new FirstPersonCamera(XMFLOAT3(0.0f, 0.0f, 0.0f)))
{
    state = kStateNameEntry;
    // The HUD is designed on a 1920 x 1080 screen and scaled to the window's.
    hudLayer = GetCamera()->AddComponent<GUILayer>(GUILayer::Layout::Design1080);
    player = nullptr;
    minimap = new Minimap();
    const XMFLOAT4 background = Configuration::GetFloat4("Camera.BackgroundColor", XMFLOAT4(0.0f, 0.0f, 0.0f, 0.0f));
    GetCamera()->SetClearColor(background.x, background.y, background.z, background.w);
    // Worn as a head-mounted display when asked for; without a headset the controller only reports
    // it and the view stays on the window.
    if (Configuration::GetBool("Oculus.Enable", false))
        GetCamera()->AddComponent<OculusFPController>();
    // Its pass is the first post-render pass built in code, so the later ones read this frame's depth.
    GetCamera()->AddComponent<LinearDepthBuffer>();
}

void GameScene::AddPostProcessing()
{
    Camera* camera = GetCamera();
    camera->AddComponent<MotionBlur>();
    camera->AddComponent<LensFlareComponent>(XMFLOAT4(1.0f, 1.0f, 1.0f, 1.0f));
    camera->AddComponent<HDRToneMapBloom>(kBloomBlurSize);
}

GameScene::~GameScene()
{
    delete minimap;
    minimap = nullptr;
}

void GameScene::Load(GameObjectManager* manager)
{
    // The sky (with moon and stars) and the sun's light come first, then the camera's post-processing,
    // whose passes run in the order added: motion blur, lens flares, HDR tone mapping with bloom.
    CreateSky(manager, GetCamera());
    AddPostProcessing();

    WavefrontGeometryManager::Instance()->LoadAll();

    // The reflection comes first: it creates the passes the floor material draws with.
    reflection = new ReflectionObject(GetCamera());

    // The registry of lit materials deletes the floor material at exit; the manager keeps a copy.
    Reflective* floorMaterial = new Reflective();
    MaterialManager::Instance()->Add(L"FloorMaterial", *floorMaterial);
    // Built with the sun's shadow map (the sky handed it to every lit material).
    floorMaterial->SetShadingParameters(kFloorShading[0], kFloorShading[1], kFloorShading[2]);
    TerrainFloor* floor = manager->AddObject<TerrainFloor>(kFloorHeight, floorMaterial, kFloorColor);
    reflection->AddSurface(floor);

    const float playerHeight = PlayerHeight();
    GetCamera()->Translate(XMFLOAT3(0.0f, kCameraHeightShare * playerHeight, 0.0f));
    CreatePlayer(manager);
}

float GameScene::PlayerHeight()
{
    return GameSettings::Positive("Camera.PlayerHeight", kDefaultPlayerHeight);
}

Player* GameScene::CreatePlayer(GameObjectManager* manager)
{
    Player* newPlayer =
        manager->AddObject<Player>(GetCamera(), hudLayer, minimap, XMFLOAT3(0.0f, 0.5f * PlayerHeight(), 0.0f));
    minimap->SetPlayer(hudLayer, newPlayer);
    newPlayer->AddComponent<EnemySpawner>(newPlayer, minimap);
    player = newPlayer;
    return newPlayer;
}

void GameScene::Reset()
{
    if (state != kStatePlaying)
        MyTime::Instance()->SetTimeScale(0.0f);
    if (state == kStateNameEntry && player)
        player->ShowNamePrompt();
    if (state == kStatePlaying && player)
    {
        if (EnemySpawner* spawner = player->GetComponent<EnemySpawner>())
            spawner->LoadSettings();
        if (ScoringSystem* scoring = player->GetScoring())
            scoring->ResetRequestFlags();
        SoundManager::Instance()->PlaySound(Configuration::GetString("Sounds.Bell", "./Data/Sounds/boxingbell.mp3"));
    }
}

Texture* GameScene::GetSplashTexture()
{
    return TextureManager::Instance()->Get(L"TaverlinZorvat.png");
}

void GameScene::OnEnterPressed()
{
    switch (state)
    {
    case kStateNameEntry:
        if (!player)
            return;
        player->CommitName();
        if (player->GetName().size() > kShortestRejectedNameLength)
        {
            ChangeState(kStateCountdown);
            Application::RestartInstance();
        }
        else if (PlayerInterface* hud = player->GetInterface())
        {
            hud->SetNameTooShort();
        }
        return;
    case kStatePlaying:
    case kStateCountdown:
        ChangeState(kStateCountdown);
        Application::RestartInstance();
        return;
    case kStateWon:
    case kStateGameOver:
        // Time stays frozen; the prompt keeps the last name.
        ChangeState(kStateNameEntry);
        if (player)
            player->ShowNamePrompt();
        return;
    default:
        return;
    }
}

void GameScene::SetState(int32_t newState)
{
    ChangeState(newState);
    Application::RestartInstance();
}

void GameScene::ChangeState(int32_t newState)
{
    if (newState != state)
        Debug::Log(std::string("Round state: ") + StateName(newState));
    state = newState;
}

GameScene* GameScene::GetCurrent()
{
    return dynamic_cast<GameScene*>(Application::GetScene());
}

const char* GameScene::StateName(int32_t value)
{
    switch (value)
    {
    case kStateNameEntry:
        return "name entry";
    case kStatePlaying:
        return "playing";
    case kStateWon:
        return "won";
    case kStateGameOver:
        return "game over";
    case kStateCountdown:
        return "countdown";
    default:
        return "unknown";
    }
}

void CreateGameScene()
{
    Application* app = Application::Instance();
    app->SetScene(new GameScene());
    app->LoadScene();
}
