// The game tests run inside the application as the game does: enemies take their materials from the
// managers, build their colliders into the collision system and their parts into the game-object
// manager, and the frame worker deletes destroyed objects at the end of each frame.
#include "tests/game/GameTestEnvironment.h"

#include "core/Application.h"
#include "core/BaseScene.h"
#include "core/Configuration.h"
#include "core/Debug.h"
#include "core/FrameWorker.h"
#include "core/MyTime.h"
#include "core/Random.h"
#include "graphics/D3DClass.h"
#include "graphics/WavefrontGeometryManager.h"
#include "physics/CollisionSystem.h"
#include "scene/Camera.h"
#include "scene/GameObjectManager.h"
#include "tests/support/GameProcess.h"
#include "tests/support/TestApplication.h"
#include "tests/support/TestSupport.h"
#include "world/TerrainFloor.h"

#include <gtest/gtest.h>

#include <objbase.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

namespace
{
bool g_ready = false;
std::atomic<bool> g_sceneLoaded{false};
TerrainFloor* g_floor = nullptr;
FrameWorker* g_worker = nullptr;
float g_fixedAccumulator = 0.0f;

class FloorScene : public BaseScene
{
public:
    FloorScene() : BaseScene(new Camera()) {}
    void Load(GameObjectManager* manager) override
    {
        const std::wstring meshes = StringToWString(GameProcess::GameFolder() + "/Data/Meshes/");
        WavefrontGeometryManager::Instance()->LoadFiles({{"Katana", meshes + L"Katana.obj"},
                                                         {"Shuriken", meshes + L"Shuriken.obj"},
                                                         {"StickFigure", meshes + L"StickFigure.obj"}});
        g_floor = manager->AddObject<TerrainFloor>(0.0f, nullptr, DirectX::XMFLOAT4(0.1f, 0.1f, 0.1f, 1.0f));
        g_sceneLoaded = true;
    }
};

class GameTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        UseShippedConfiguration(96, 64);
        const std::wstring game = StringToWString(GameProcess::GameFolder() + "/");
        Configuration::SetWString("Pathes.Texture", game + L"Data/Textures/");
        Configuration::SetWString("Pathes.ShaderCompiled", game + L"Data/Shaders/");
        Configuration::SetWString("Pathes.ShaderHLSL", game + L"Data/Shaders/");
        Configuration::SetWString("Pathes.Table", game + L"Data/Tables/");
        Configuration::SetFloat("Time.FixedDeltaTime", 0.01f);
        const int errors = Debug::GetErrorCount();
        Application::InitInstance();
        D3DClass* d3d = Application::GetD3DClass();
        g_ready = Debug::GetErrorCount() == errors && d3d && d3d->GetDevice();
    }

    void TearDown() override
    {
        delete g_worker;
        g_worker = nullptr;
        Application::ShutdownInstance();
    }
};

const bool g_environmentAdded = (::testing::AddGlobalTestEnvironment(new GameTestEnvironment), true);
}   // namespace

GameObjectManager* GameTestManager()
{
    static GameObjectManager* manager = []() -> GameObjectManager*
    {
        if (!g_ready)
            return nullptr;
        Application* app = Application::Instance();
        app->SetScene(new FloorScene());
        app->LoadScene();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!g_sceneLoaded && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!g_sceneLoaded)
            return nullptr;
        GameObjectManager* loaded = Application::GetGameObjectManager();
        g_worker = new FrameWorker();
        loaded->Start();
        MyTime::Instance()->SetTimeScale(1.0f);
        RunGameFrames(1, 0.0f);
        return loaded;
    }();
    return manager;
}

TerrainFloor* GameTestFloor()
{
    return g_floor;
}

void SetGameTimeScale(float scale)
{
    MyTime::Instance()->SetTimeScale(scale);
}

void RunGameFrames(int frames, float dt)
{
    GameObjectManager* manager = Application::GetGameObjectManager();
    if (!manager || !g_worker)
        return;
    MyTime* time = MyTime::Instance();
    const float step = time->configuredFixedDeltaTime > 0.0f ? time->configuredFixedDeltaTime : 0.01f;
    for (int frame = 0; frame < frames; ++frame)
    {
        time->unscaledDeltaTime = dt;
        time->deltaTime = dt * time->timeScale;
        time->totalScaledTime += time->deltaTime;
        g_worker->BeginFrame(nullptr);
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
}

void FlushFrameEnd()
{
    RunGameFrames(1, 0.0f);
}
