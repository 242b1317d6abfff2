#include "core/Application.h"

#include "core/Configuration.h"
#include "core/Debug.h"
#include "core/InputManager.h"
#include "core/MyTime.h"
#include "core/Random.h"
#include "core/SoundManager.h"
#include "core/Window.h"
#include "game/HTTPManager.h"
#include "core/BaseScene.h"
#include "graphics/D3DClass.h"
#include "graphics/RenderPassManager.h"
#include "graphics/Texture.h"
#include "physics/CollisionSystem.h"
#include "scene/OculusHMDSession.h"

#include <chrono>
#include <string>

namespace
{
constexpr auto kLoadingWaitSlice = std::chrono::milliseconds(100);
constexpr DWORD kSplashSettleMs = 5;
}   // namespace

// The steps of one frame over the application's managers, in the shape the frame sequence expects.
class ApplicationFrameStages
{
public:
    explicit ApplicationFrameStages(Application& application) : app(application) {}

    void BeginFrame() {}
    void NotifyPreRender() {}
    void UpdateTime() { MyTime::Instance()->Update(); }
    void UpdateInput() { app.inputManager->Update(); }
    void Update() {}
    void MergeColliders() { CollisionSystem::MergePending(); }
    void UpdateSound() { SoundManager::Instance()->Update(); }
    double ScaledDelta() const { return MyTime::Instance()->deltaTime; }
    double UnscaledDelta() const { return MyTime::Instance()->unscaledDeltaTime; }
    void FixedUpdate() {}
    void CollisionStep() { CollisionSystem::Step(nullptr); }
    void PostFrameRate() { Debug::SetWatch("fps", "FPS: " + std::to_string(MyTime::GetFPS())); }
    void FlushTimedLogs()
    {
        Debug::FlushTimedLogs();
        Debug::FlushTimedFileLogs();
    }
    void ClearMainTarget()
    {
        static const float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        D3DClass* device = app.d3dClass;
        if (Texture* target = device->GetMainRenderTarget())
            device->ClearRenderTarget(*target, kBlack);
        // Reversed depth: the far plane is 0.
        if (Texture* depth = device->GetMainDepth())
            device->ClearDepthStencil(*depth, D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL, 0.0f, 0);
    }
    void BeginCleanup() {}
    int EyeCount() const { return 1; }
    void SetEye(int) {}
    void PreRender() {}
    void ClearEyeTarget() {}
    void RenderShadowmaps() {}
    void UpdateMatrixBuffer() {}
    void RenderScenePhases() {}
    void PostRender() {}
    void RenderLatePhases() {}
    void RenderGUI() {}
    void NotifyPostRender() {}
    // The scene camera's image goes to the back buffer through "CopyToBackbuffer".
    void Present()
    {
        Camera* camera = app.scene ? app.scene->GetCamera() : nullptr;
        if (app.renderPassManager && camera)
            app.renderPassManager->Present(camera, true);
        else
            app.d3dClass->Present();
    }
    void EndFrame() {}
    void PumpMessages()
    {
        app.RefreshDebugLayer();
        app.PumpWindowMessages();
    }
    bool QuitRequested() const { return app.quit; }

private:
    Application& app;
};

Application::Application()
{
    loading = true;
    d3dClass = new D3DClass();
    // The monitor that full-screen mode measures: a real index, the first monitor unless configured.
    window = new Window(Configuration::GetInt("Window.Width", 0), Configuration::GetInt("Window.Height", 0),
                        Configuration::GetString("Global.Title", ""), Configuration::GetInt("Window.MonitorIndex", 0));
    window->ConfigureGestures();
    Random::Seed("General");
    httpManager = new HTTPManager();
    inputManager = new InputManager(window);
}

Application::~Application()
{
    // A load still running uses the managers: let it finish before anything goes away.
    if (sceneLoad.valid())
        sceneLoad.wait();
}

void Application::Init()
{
    MyTime::Instance()->LoadSettings();
    Window::SetApplicationHandler([this](UINT message, WPARAM wParam, LPARAM) { OnWindowMessage(message, wParam); });
    if (Debug::GetErrorCount() > 0)
        return;

    if (Configuration::GetBool("Oculus.Enable", false) && !OculusHMDSession::IsAnyOpen())
        OculusHMDSession::InitializeRuntime();

    d3dClass->Init(window->GetHandle(), window->GetResolutionWidth(), window->GetResolutionHeight(), false);
    if (Debug::GetErrorCount() > 0)
        return;

    renderPassManager = new RenderPassManager(d3dClass);
    d3dClass->SetFullscreen(Configuration::GetBool("Window.UseFullScreen", false));
}

void Application::LoadScene()
{
    MyTime::Instance()->LoadSettings();
    window->Activate();
    Sleep(kSplashSettleMs);
    postFrameCounter = Configuration::GetBool("Debug.PostFrameCounter", false);
    timedEventSpan = Configuration::GetFloat("Debug.FixedTimeEventsSpan", 0.0f);
    BindKeys();
}

void Application::BindKeys()
{
    inputManager->AddKeyDownCallback(kKeyEscape, [this]() { quit = true; });
    inputManager->AddKeyDownCallback(kKeyF7, []() { Application::SetFullscreen(); });
    inputManager->AddKeyDownCallback(kKeyF8, []() { Application::SetBorderless(); });
    inputManager->AddKeyDownCallback(kKeyF5, [this]() {
        if (renderPassManager)
            renderPassManager->ReloadShaders();
    });
}

void Application::FinishLoading()
{
    loading = false;
    ShowCursor(FALSE);
    MyTime::Instance()->Reset();
    ApplyPendingResize();
}

void Application::Run()
{
    if (Debug::GetErrorCount() > 0)
        return;

    while (loading)
    {
        // Without a load task there is nothing to wait for.
        const bool finished = !sceneLoad.valid() || sceneLoad.wait_for(kLoadingWaitSlice) == std::future_status::ready;
        if (finished)
            FinishLoading();
        RefreshDebugLayer();
        PumpWindowMessages();
    }

    window->Activate();
    if (quit)
        return;

    FrameSettings settings;
    settings.fixedStep = MyTime::Instance()->configuredFixedDeltaTime;
    settings.timedEventSpan = timedEventSpan;
    settings.postFrameCounter = postFrameCounter;
    ApplicationFrameStages stages(*this);
    FrameSequence::RunFrames(stages, accumulators, settings);
}

void Application::Restart()
{
    MyTime::Instance()->Reset();
}

void Application::OnWindowMessage(uint32_t message, WPARAM wParam)
{
    switch (message)
    {
    case WM_SIZE:
        // The load creates GPU objects on its own thread; the device is resized once it is done.
        if (loading)
        {
            resizePending = true;
            pendingSizeType = wParam;
            return;
        }
        ResizeDevice(wParam);
        return;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE)
            Debug::Log(std::string("Window is inactive."));
        return;
    case WM_CLOSE:
    case WM_QUIT:
        quit = true;
        return;
    default:
        return;
    }
}

void Application::ResizeDevice(WPARAM sizeType)
{
    d3dClass->Resize(window->GetResolutionWidth(), window->GetResolutionHeight());
    if (sizeType == SIZE_RESTORED)
        d3dClass->SetFullscreen(window->GetMode() == 2);
    else if (sizeType == SIZE_MINIMIZED || sizeType == SIZE_MAXIMIZED)
        d3dClass->SetFullscreen(false);
}

void Application::ApplyPendingResize()
{
    if (!resizePending)
        return;
    resizePending = false;
    ResizeDevice(pendingSizeType);
}

void Application::PumpWindowMessages()
{
    MSG message;
    while (PeekMessageW(&message, window->GetHandle(), 0, 0, PM_REMOVE))
    {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void Application::RefreshDebugLayer()
{
    Debug::ClearLayerDirty();
}

void Application::Shutdown()
{
    // The window goes first among the window users: it drops the handlers that point at them.
    delete window;
    window = nullptr;
    delete inputManager;
    inputManager = nullptr;
    delete httpManager;
    httpManager = nullptr;
    // Every pass goes before the device wrapper whose caches its states and layouts live in.
    delete renderPassManager;
    renderPassManager = nullptr;
    delete d3dClass;
    d3dClass = nullptr;
    OculusHMDSession::Shutdown();
    Configuration::ReleaseComplexTypes();
}

void Application::SetFullscreen(bool on)
{
    Application* app = Instance();
    if (app->loading || !app->window)
        return;
    app->window->SetFullscreen(on);
}

void Application::SetFullscreen()
{
    Application* app = Instance();
    if (app->window)
        SetFullscreen(app->window->GetMode() != 2);
}

void Application::SetBorderless(bool on)
{
    Application* app = Instance();
    if (app->loading || !app->window)
        return;
    app->window->SetBorderless(on);
}

void Application::SetBorderless()
{
    Application* app = Instance();
    if (app->window)
        SetBorderless(app->window->GetMode() != 1);
}

void Application::UpdateTime()
{
    MyTime::Instance()->Update();
}

void Application::LoadTimeSettings()
{
    MyTime::Instance()->LoadSettings();
}

float Application::GetConfiguredFixedDeltaTime()
{
    return MyTime::Instance()->configuredFixedDeltaTime;
}

double Application::ResetTime()
{
    return MyTime::Instance()->Reset();
}

void Application::UpdateSound()
{
    SoundManager::Instance()->Update();
}
