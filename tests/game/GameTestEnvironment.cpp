#include "GameTestEnvironment.h"

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/FrameWorker.h"
#include "core/InputManager.h"
#include "core/MyTime.h"
#include "game/EnemySpawner.h"
#include "game/GameScene.h"
#include "game/Minimap.h"
#include "game/Player.h"
#include "game/PlayerInterface.h"
#include "game/Projectile.h"
#include "game/ScoringSystem.h"
#include "physics/CollisionSystem.h"
#include "scene/Camera.h"
#include "scene/GUIElement.h"
#include "scene/GUILayer.h"
#include "scene/GUITexture.h"
#include "scene/GameObject.h"
#include "scene/GameObjectManager.h"
#include "tests/support/TestApplication.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Brings the application down before the process exits, while its device is still usable.
class ApplicationTeardown : public ::testing::Environment
{
public:
    void TearDown() override
    {
        if (Application::GetD3DClass())
            Application::ShutdownInstance();
    }
};

::testing::Environment* const kApplicationTeardown = ::testing::AddGlobalTestEnvironment(new ApplicationTeardown);

// The engine clock's reading in seconds; only the tests move it.
double now = 1000.0;

std::wstring SourceFolder(const std::string& relative)
{
    return StringToWString(std::string(ENGINE_SOURCE_DIR) + "/" + relative);
}

GameScene* LoadScene()
{
    Application* app = Application::Instance();
    GameScene* scene = new GameScene();
    app->SetScene(scene);
    MyTime::Instance()->OverrideNow(now);
    app->LoadScene();
    // Run returns once the load has finished and the scene has started, as the quit flag is set;
    // from then on the tests run the frames themselves.
    app->Quit();
    app->Run();
    GameObjectManager* manager = Application::GetGameObjectManager();
    std::vector<GameObject*>& pending = manager->GetPendingObjects();
    std::vector<GameObject*> started(pending.begin(), pending.end());
    pending.clear();
    for (GameObject* object : started)
    {
        object->Start();
        manager->GetObjects().push_back(object);
    }
    return scene->GetPlayer() ? scene : nullptr;
}
}   // namespace

GameScene* StartGameScene()
{
    static GameScene* scene = nullptr;
    const bool up = StartTestApplication(
        []
        {
            UseShippedConfiguration(1600, 900);
            Configuration::SetWString("Pathes.ShaderCompiled", GameShaderFolder());
            Configuration::SetWString("Pathes.ShaderHLSL", GameShaderFolder());
            Configuration::SetWString("Pathes.Texture", SourceFolder("Data/Textures/"));
            Configuration::SetWString("Wavefront.Katana", SourceFolder("Data/Meshes/Katana.obj"));
            Configuration::SetWString("Wavefront.Shuriken", SourceFolder("Data/Meshes/Shuriken.obj"));
            Configuration::SetWString("Wavefront.StickFigure", SourceFolder("Data/Meshes/StickFigure.obj"));
            Configuration::SetBool("Debug.ShowLayer", false);
            Configuration::SetBool("Control.CatchMouse", false);
            // The rules of play do not depend on the sky: the plain one without moon and stars keeps
            // the start and the frames cheap (painting the star cube alone takes seconds of CPU).
            // The scattered and the night sky have tests of their own.
            Configuration::SetBool("ALS.Enable", false);
            Configuration::SetBool("Stars.Enable", false);
        },
        [] { return Application::GetRenderPassManager() != nullptr; });
    if (!up)
        return nullptr;
    if (!scene)
        scene = LoadScene();
    EXPECT_NE(scene, nullptr) << "the game scene did not load";
    // The tests move the player themselves. The cursor is shared with the other test programs,
    // which move it at any time: it stops being tracked, and no movement read while the scene
    // loaded is left to turn the player.
    if (InputManager* input = Application::GetInputManager())
    {
        input->OnWindowMessage(WM_MOUSELEAVE, 0, 0);
        input->Update();
    }
    return scene;
}

GameObjectManager* TestManager()
{
    return Application::GetGameObjectManager();
}

void EnterState(int state)
{
    now += 100.0;
    MyTime::Instance()->OverrideNow(now);
    GameScene::GetCurrent()->SetState(state);
}

namespace
{
// The start of every frame in which the engine clock runs: the clock moves on by `seconds` and
// computes the frame's deltas, then the input manager reads the frame's input.
void AdvanceClockAndInput(double seconds)
{
    now += seconds;
    MyTime* time = MyTime::Instance();
    time->OverrideNow(now);
    time->Update();
    Application::GetInputManager()->Update();
}
}   // namespace

void Step(double seconds)
{
    AdvanceClockAndInput(seconds);
    Application::GetGameObjectManager()->Update();
}

void StepUntilScoringIdle(ScoringSystem* scoring)
{
    for (int i = 0; i < 1000 && !scoring->IsIdle(); ++i)
    {
        Sleep(10);
        Step(0.01);
    }
    ASSERT_TRUE(scoring->IsIdle());
    Step(0.01);
}

void StepFor(double seconds, double frame)
{
    const int frames = static_cast<int>(seconds / frame + 0.5);
    for (int i = 0; i < frames; ++i)
        Step(frame);
}

namespace
{
FrameWorker* g_worker = nullptr;
float g_fixedAccumulator = 0.0f;
}   // namespace

GameObjectManager* GameTestManager()
{
    GameScene* scene = StartGameScene();
    if (!scene)
        return nullptr;
    if (!g_worker)
    {
        g_worker = new FrameWorker();
        Configuration::SetInt("Enemy.StartEnemies", 0);
        Configuration::SetFloat("Enemy.InitialSpawnInterval", 1.0e9f);
        if (EnemySpawner* spawner = scene->GetPlayer()->GetComponent<EnemySpawner>())
            spawner->LoadSettings();
    }
    return Application::GetGameObjectManager();
}

void SetGameTimeScale(float scale)
{
    MyTime::Instance()->SetTimeScale(scale);
}

namespace
{
// One frame of the main loop; the clock gives the frame's deltas (and the input is read) between
// the frame's start and the objects' update.
template <class Clock> void RunFrame(GameObjectManager* manager, Clock clock)
{
    MyTime* time = MyTime::Instance();
    const float step = time->configuredFixedDeltaTime > 0.0f ? time->configuredFixedDeltaTime : 0.01f;
    g_worker->BeginFrame(nullptr);
    clock(time);
    manager->Update();
    CollisionSystem::MergePending();
    g_fixedAccumulator += static_cast<float>(time->deltaTime);
    while (g_fixedAccumulator > step)
    {
        g_fixedAccumulator -= step;
        manager->FixedUpdate();
        CollisionSystem::Step(CollisionSystem::GetTerrainCollider(manager));
    }
    g_worker->BeginCleanup(manager);
    manager->PreRender();
    g_worker->EndFrame(manager);
}

// Frames of the main loop, each with its deltas from clock.
template <class Clock> void RunFrames(int frames, Clock clock)
{
    GameObjectManager* manager = Application::GetGameObjectManager();
    if (!manager || !g_worker)
        return;
    for (int frame = 0; frame < frames; ++frame)
        RunFrame(manager, clock);
}
}   // namespace

void RunGameFrames(int frames, float dt)
{
    RunFrames(frames,
              [dt](MyTime* time)
              {
                  time->unscaledDeltaTime = dt;
                  time->deltaTime = dt * time->timeScale;
                  time->totalScaledTime += time->deltaTime;
              });
}

void PlayGameFrames(int frames, double dt)
{
    RunFrames(frames, [dt](MyTime*) { AdvanceClockAndInput(dt); });
}

void FlushFrameEnd()
{
    RunGameFrames(1, 0.0f);
}

Player* RebuildPlayer()
{
    GameScene* scene = GameScene::GetCurrent();
    GameObjectManager* manager = Application::GetGameObjectManager();
    Player* old = scene ? scene->GetPlayer() : nullptr;
    if (!old || !manager)
        return nullptr;
    Camera* camera = scene->GetCamera();
    // What the old player's interface and hit indicators made on the camera's layers stays there
    // when they go: the menu layer and every HUD element but the minimap's (the scene's).
    GUILayer* menu = old->GetInterface() ? old->GetInterface()->GetMenuLayer() : nullptr;
    std::vector<GUIElement*> leftOnLayers;
    if (GUILayer* hud = scene->GetHUDLayer())
    {
        const Minimap* minimap = scene->GetMinimap();
        for (GUIElement* element : hud->GetElements())
        {
            const std::vector<GUITexture*>& dots = minimap->GetDots();
            if (element != minimap->GetMapImage() && std::find(dots.begin(), dots.end(), element) == dots.end())
                leftOnLayers.push_back(element);
        }
    }
    if (menu)
        leftOnLayers.insert(leftOnLayers.end(), menu->GetElements().begin(), menu->GetElements().end());

    // Detaching keeps the camera's world placement, the old head's: back to the unturned, unscaled
    // camera the scene's load gives the player (which puts it on the head).
    camera->DetachFromParent();
    camera->SetRotation(0.0f, 0.0f, 0.0f, 1.0f);
    camera->SetScale(1.0f);
    old->DestroySubtree();
    // Flagged in this frame, deleted at the end of the next one: the old player is gone for good
    // before the new one is made. Until its deletion the flagged player is still updated, and its
    // interface with it, which shows or hides the menu layer: the layer may go only after it.
    FlushFrameEnd();
    FlushFrameEnd();
    for (GUIElement* element : leftOnLayers)
        element->Destroy();
    if (menu)
        camera->RemoveComponent(menu);
    FlushFrameEnd();
    Player* player = scene->CreatePlayer(manager);
    FlushFrameEnd();
    return player;
}

int CountPlayerShurikens()
{
    GameObjectManager* manager = Application::GetGameObjectManager();
    if (!manager)
        return 0;
    int count = 0;
    for (const std::vector<GameObject*>* list : {&manager->GetObjects(), &manager->GetPendingObjects()})
        for (GameObject* object : *list)
            if (dynamic_cast<Projectile*>(object) && object->HasTag(L"playerprojectile") && !object->IsDestroyed())
                ++count;
    return count;
}

void SetMeter(Player* player, float value)
{
    ScoringSystem* scoring = player->GetScoring();
    scoring->SpendPoints(scoring->GetPoints());
    scoring->AddPoints(value);
}

void TypeKeys(const std::string& keys)
{
    InputManager* input = Application::GetInputManager();
    for (char key : keys)
    {
        input->OnWindowMessage(WM_KEYDOWN, static_cast<unsigned char>(key), 0);
        input->OnWindowMessage(WM_KEYUP, static_cast<unsigned char>(key), 0);
    }
}

void GameSceneTest::SetUp()
{
    manager = GameTestManager();
    ASSERT_NE(manager, nullptr);
    scene = GameScene::GetCurrent();
    player = scene->GetPlayer();
    ASSERT_NE(player, nullptr);
    input = Application::GetInputManager();
    ASSERT_NE(input, nullptr);
}

void GameSceneTest::TearDown()
{
    RestoreSettings();
}

bool GameSceneTest::SetFloat(const std::string& key, float value)
{
    const float before = Configuration::GetFloat(key, std::numeric_limits<float>::quiet_NaN());
    if (std::isnan(before))
        return false;
    savedFloats.emplace_back(key, before);
    Configuration::SetFloat(key, value);
    return true;
}

bool GameSceneTest::SetInt(const std::string& key, int value)
{
    const int before = Configuration::GetInt(key, INT_MIN);
    if (before == INT_MIN)
        return false;
    savedInts.emplace_back(key, before);
    Configuration::SetInt(key, value);
    return true;
}

void GameSceneTest::RestoreSettings()
{
    // Latest first: a key set twice gets the value it had before the first.
    for (auto saved = savedFloats.rbegin(); saved != savedFloats.rend(); ++saved)
        Configuration::SetFloat(saved->first, saved->second);
    for (auto saved = savedInts.rbegin(); saved != savedInts.rend(); ++saved)
        Configuration::SetInt(saved->first, saved->second);
    savedFloats.clear();
    savedInts.clear();
}
