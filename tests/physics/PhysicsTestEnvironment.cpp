// The physics tests run inside the application, as colliders do in the game: colliders bind the
// appearance key in the application's input manager and build their appearances on its device,
// and the terrain registers with the application's game-object manager. The application comes up
// once per test process, before any test draws from the random streams it seeds.
#include "tests/physics/PhysicsTestEnvironment.h"

#include "core/Application.h"
#include "core/BaseScene.h"
#include "core/Configuration.h"
#include "core/Debug.h"
#include "graphics/D3DClass.h"
#include "scene/Camera.h"

#include <gtest/gtest.h>

#include <objbase.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
bool g_ready = false;
std::atomic<bool> g_sceneLoaded{false};

// A scene with nothing in it: the tests build their objects themselves.
class EmptyScene : public BaseScene
{
public:
    EmptyScene() : BaseScene(new Camera()) {}
    void Load(GameObjectManager*) override { g_sceneLoaded = true; }
};

class PhysicsTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        Configuration::SetInt("Window.Width", 96);
        Configuration::SetInt("Window.Height", 64);
        Configuration::SetInt("Window.MonitorIndex", 0);
        Configuration::SetFloat("Time.FixedDeltaTime", 0.01f);
        Configuration::SetEnum("Collider.ShowHideKey", kShowHideKeyForTests);
        const int errors = Debug::GetErrorCount();
        Application::InitInstance();
        D3DClass* d3d = Application::GetD3DClass();
        g_ready = Debug::GetErrorCount() == errors && d3d && d3d->GetDevice();
    }

    void TearDown() override { Application::ShutdownInstance(); }
};

const bool g_environmentAdded = (::testing::AddGlobalTestEnvironment(new PhysicsTestEnvironment), true);
}   // namespace

bool PhysicsApplicationReady()
{
    return g_ready;
}

GameObjectManager* LoadEmptyScene()
{
    static GameObjectManager* manager = []() -> GameObjectManager*
    {
        if (!g_ready)
            return nullptr;
        Application* app = Application::Instance();
        app->SetScene(new EmptyScene());
        app->LoadScene();
        // The load runs on a thread of its own; the tests touch the same managers, so they wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
        while (!g_sceneLoaded && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return g_sceneLoaded ? Application::GetGameObjectManager() : nullptr;
    }();
    return manager;
}
