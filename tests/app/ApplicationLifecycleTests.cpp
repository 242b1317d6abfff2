#include "AppTestEnvironment.h"

#include "core/Application.h"
#include "core/BaseScene.h"
#include "core/Configuration.h"
#include "core/Debug.h"
#include "core/Monitors.h"
#include "core/Window.h"
#include "graphics/D3DClass.h"
#include "graphics/MaterialManager.h"
#include "scene/Camera.h"
#include "scene/GameObject.h"
#include "scene/GameObjectManager.h"
#include "scene/GUILabel.h"
#include "scene/GUILayer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> g_events;
std::atomic<bool> g_releaseLoad{false};

class LoadedObject : public GameObject
{
public:
    void Start() override { g_events.push_back("object start"); }
    void Update() override { g_events.push_back("object update"); }
};

// A scene whose load waits until the test lets it finish, so that the test can act while the
// application is still loading.
class HeldScene : public BaseScene
{
public:
    HeldScene() : BaseScene(new Camera()) {}
    void Load(GameObjectManager* manager) override
    {
        while (!g_releaseLoad.load())
            Sleep(1);
        manager->AddObject<LoadedObject>();
        // Watches set by the load reach the debug layer through the loading wait.
        Debug::SetWatch("scene", "Scene: loaded");
        g_events.push_back("load done");
    }
    void Reset() override { g_events.push_back("scene reset"); }
};

DirectX::XMINT2 BackBufferSize()
{
    DXGI_SWAP_CHAIN_DESC1 desc{};
    Application::GetD3DClass()->GetSwapChain()->GetDesc1(&desc);
    return {static_cast<int32_t>(desc.Width), static_cast<int32_t>(desc.Height)};
}

void ExpectSize(DirectX::XMINT2 actual, DirectX::XMINT2 expected, const char* what)
{
    EXPECT_EQ(actual.x, expected.x) << what;
    EXPECT_EQ(actual.y, expected.y) << what;
}
}   // namespace

// The scene load, requests that arrive while it runs, and the window modes afterwards: one story,
// because the application exists once per process.
TEST(ApplicationLifecycle, LoadingDefersRequestsThenWindowModesSwitchAndResizeTheDevice)
{
    Configuration::SetWString("Pathes.Texture", StringToWString(std::string(ENGINE_SOURCE_DIR) + "/Data/Textures/"));
    ASSERT_TRUE(StartAppTestApplication());
    Application* app = Application::Instance();
    Window* window = Application::GetWindow();
    const DirectX::XMINT2 windowed = window->GetSize();
    const DirectX::XMINT2 desktop = GetDesktopSize();
    ASSERT_NE(desktop.x, windowed.x);

    app->SetScene(new HeldScene());
    app->LoadScene();
    ASSERT_NE(Application::GetGameObjectManager(), nullptr);
    EXPECT_TRUE(app->IsLoading());
    EXPECT_EQ(MaterialManager::Instance()->Get(L"SplashScreen")->GetTextures(16).size(), 1u);

    // F7 and F8 wait for the load; a size change that reaches the window meanwhile is applied to
    // the device only once the load is done.
    Application::SetFullscreen();
    Application::SetBorderless();
    EXPECT_EQ(window->GetMode(), 0);
    window->SetFullscreen(true);
    EXPECT_EQ(window->GetMode(), 2);
    ExpectSize(BackBufferSize(), windowed, "device untouched while loading");
    // The camera waits as well: the load adds components to it on its own thread.
    Camera* camera = Application::GetScene()->GetCamera();
    EXPECT_EQ(camera->GetWidth(), static_cast<float>(windowed.x));
    EXPECT_EQ(camera->GetHeight(), static_cast<float>(windowed.y));

    // Closing during the load: the load still finishes and the scene starts, but no frame runs.
    PostMessageW(window->GetHandle(), WM_CLOSE, 0, 0);
    g_releaseLoad = true;
    app->Run();
    EXPECT_FALSE(app->IsLoading());
    EXPECT_TRUE(app->IsQuitRequested());
    EXPECT_EQ(g_events, (std::vector<std::string>{"load done", "scene reset"}));
    EXPECT_TRUE(Application::GetGameObjectManager()->IsStarted());
    ExpectSize(BackBufferSize(), desktop, "deferred resize applied after the load");
    EXPECT_EQ(camera->GetWidth(), static_cast<float>(desktop.x));
    EXPECT_EQ(camera->GetHeight(), static_cast<float>(desktop.y));

    // "Debug.ShowLayer" is on by default: the debug layer sits on the scene's camera.
    ASSERT_NE(Debug::GetLayer(), nullptr);
    EXPECT_EQ(Application::GetScene()->GetCamera()->GetComponent<GUILayer>(), Debug::GetLayer());
    ASSERT_NE(Debug::GetLayerLabel(), nullptr);
    EXPECT_NE(Debug::GetLayerLabel()->text.find(L"Scene: loaded\n"), std::wstring::npos);
    EXPECT_FALSE(Debug::IsLayerDirty());

    // Window modes: full screen and borderless take the desktop size, leaving restores the window.
    struct Step
    {
        void (*toggle)();
        int mode;
        DirectX::XMINT2 size;
    };
    const Step steps[] = {
        {[] { Application::SetFullscreen(); }, 0, windowed}, {[] { Application::SetBorderless(); }, 1, desktop},
        {[] { Application::SetBorderless(); }, 0, windowed}, {[] { Application::SetFullscreen(); }, 2, desktop},
        {[] { Application::SetFullscreen(); }, 0, windowed},
    };
    for (const Step& step : steps)
    {
        step.toggle();
        window->PumpMessages();
        EXPECT_EQ(window->GetMode(), step.mode);
        ExpectSize(window->GetResolution(), step.size, "window resolution");
        ExpectSize(BackBufferSize(), step.size, "back buffer follows the window");
    }

    // Deactivation is only logged.
    app->OnWindowMessage(WM_ACTIVATE, WA_INACTIVE);
    EXPECT_EQ(window->GetMode(), 0);

    // A restart resets the objects (not started again) and the scene.
    g_events.clear();
    app->Restart();
    EXPECT_EQ(g_events, std::vector<std::string>{"scene reset"});
}
