#include "core/Application.h"

#include "core/BaseScene.h"
#include "core/Configuration.h"
#include "core/Debug.h"
#include "core/FrameWorker.h"
#include "core/InputManager.h"
#include "core/MyTime.h"
#include "core/Random.h"
#include "core/RenderPassInit.h"
#include "core/SoundManager.h"
#include "core/Window.h"
#include "game/HTTPManager.h"
#include "graphics/BufferContainerManager.h"
#include "graphics/D3DClass.h"
#include "graphics/FullScreenQuad.h"
#include "graphics/Material.h"
#include "graphics/MaterialManager.h"
#include "graphics/FrameProfiler.h"
#include "graphics/RenderPass.h"
#include "graphics/RenderPassManager.h"
#include "graphics/Texture.h"
#include "physics/CollisionSystem.h"
#include "scene/Camera.h"
#include "scene/GUICompositor.h"
#include "scene/GameObjectManager.h"
#include "scene/OculusHMDSession.h"
#include "scene/Renderable.h"

#include <chrono>
#include <memory>
#include <string>
#include <system_error>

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

    void BeginFrame()
    {
        // The camera is read once per frame, at its start.
        camera = app.gameObjectManager->GetMainCamera();
        if (FrameProfiler* profiler = FrameProfiler::Active())
            profiler->BeginFrame();
        app.frameWorker->BeginFrame(app.renderPassManager);
    }
    void NotifyPreRender() { camera->NotifyPreRender(); }
    void UpdateTime() { MyTime::Instance()->Update(); }
    void UpdateInput() { app.inputManager->Update(); }
    void Update()
    {
        FrameProfiler::Scope scope(L"Update");
        app.gameObjectManager->Update();
    }
    void MergeColliders() { CollisionSystem::MergePending(); }
    void UpdateSound() { SoundManager::Instance()->Update(); }
    double ScaledDelta() const { return MyTime::Instance()->deltaTime; }
    double UnscaledDelta() const { return MyTime::Instance()->unscaledDeltaTime; }
    void FixedUpdate()
    {
        FrameProfiler::Scope scope(L"FixedUpdate");
        app.gameObjectManager->FixedUpdate();
    }
    void CollisionStep()
    {
        FrameProfiler::Scope scope(L"Collision");
        CollisionSystem::Step(CollisionSystem::GetTerrainCollider(app.gameObjectManager));
    }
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
    void BeginCleanup() { app.frameWorker->BeginCleanup(app.gameObjectManager); }
    int EyeCount() const { return camera->IsStereo() ? 2 : 1; }
    void SetEye(int eye) { camera->SetEyeIndex(eye); }
    void PreRender()
    {
        FrameProfiler::Scope scope(L"ObjectsPreRender");
        app.gameObjectManager->PreRender();
    }
    void ClearEyeTarget()
    {
        D3DClass* device = app.d3dClass;
        if (Texture* target = camera->GetCurrentRenderTarget())
            device->ClearRenderTarget(*target, &camera->GetClearColor().x);
        if (Texture* depth = camera->GetCurrentDepthTarget())
            device->ClearDepthStencil(*depth, D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL, 1.0f, 0);
    }
    void RenderShadowmaps() { app.renderPassManager->RenderShadowmaps(Lights(), camera); }
    void UpdateMatrixBuffer()
    {
        const std::vector<ILight*>& lights = Lights();
        if (lights.empty())
        {
            app.renderPassManager->UpdateMatrixBuffer(camera);
            return;
        }
        for (ILight* light : lights)
            app.renderPassManager->UpdateMatrixBufferWithLight(camera, light);
    }
    void RenderScenePhases()
    {
        RenderPassManager* scheduler = app.renderPassManager;
        scheduler->PreRender(camera);
        scheduler->Render(camera, Lights());
        scheduler->RenderReflectiveFloor(camera);
    }
    void PostRender()
    {
        FrameProfiler::Scope scope(L"ObjectsPostRender");
        app.gameObjectManager->PostRender();
    }
    void RenderLatePhases()
    {
        app.renderPassManager->PostRender(camera);
        app.renderPassManager->TransparentRender(camera);
    }
    void RenderGUI() { app.guiCompositor->Render(camera); }
    void NotifyPostRender() { camera->NotifyPostRender(app.d3dClass); }
    // With a headset session open the window shows the session's mirror image instead.
    void Present() { app.renderPassManager->Present(camera, !OculusHMDSession::IsAnyOpen()); }
    void EndFrame()
    {
        app.frameWorker->EndFrame(app.gameObjectManager);
        if (FrameProfiler* profiler = FrameProfiler::Active())
            profiler->EndFrame();
    }
    void PumpMessages()
    {
        app.RefreshDebugLayer();
        // Every message from here on is handled after this frame's update.
        app.window->SetFrameNumber(++frameNumber);
        app.PumpWindowMessages();
    }
    bool QuitRequested() const { return app.quit; }

private:
    const std::vector<ILight*>& Lights() const { return app.gameObjectManager->GetLights(); }

    Application& app;
    Camera* camera = nullptr;
    uint64_t frameNumber = 0;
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
    guiCompositor = new GUICompositor(d3dClass, renderPassManager);
    frameWorker = new FrameWorker();
    d3dClass->SetFullscreen(Configuration::GetBool("Window.UseFullScreen", false));
}

void Application::LoadScene()
{
    MyTime::Instance()->LoadSettings();
    if (Configuration::GetBool("Debug.ShowLayer", true))
        Debug::ShowLayer(scene->GetCamera());
    gameObjectManager = new GameObjectManager(scene);
    renderPassManager->SetUpParticleRendering(gameObjectManager->GetMainCamera());
    DrawSplashFrame();

    // The keys are bound before the load starts, so the application's bindings come before those
    // the load adds on its own thread.
    postFrameCounter = Configuration::GetBool("Debug.PostFrameCounter", false);
    timedEventSpan = Configuration::GetFloat("Debug.FixedTimeEventsSpan", 0.0f);
    BindKeys();

    // The load runs on its own thread; the main thread only waits and pumps messages meanwhile. The
    // load adds components to the camera, which a resize walks: the cameras hear of size changes
    // only once it is done.
    window->HoldResizeCallbacks();
    BaseScene* loadingScene = scene;
    GameObjectManager* manager = gameObjectManager;
    try
    {
        sceneLoad = std::async(std::launch::async, [loadingScene, manager]() { loadingScene->LoadScene(manager); });
    }
    catch (const std::system_error& error)
    {
        Debug::LogError(std::string("The scene load could not get a thread of its own (") + error.what() +
                            "); it runs on the main thread.",
                        LogLevel::Error);
        loadingScene->LoadScene(manager);
    }
    Sleep(kSplashSettleMs);
}

void Application::DrawSplashFrame()
{
    Material* material = MaterialManager::Instance()->Get(L"SplashScreen");
    material->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    material->AddTexture(Material::PixelStage, scene->GetSplashTexture());
    D3D11_SAMPLER_DESC sampler{};
    sampler.Filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR;
    sampler.AddressU = sampler.AddressV = sampler.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
    sampler.ComparisonFunc = D3D11_COMPARISON_NEVER;   // no comparison; 0 is not a valid value
    material->AddSampler(d3dClass->GetSamplerState(sampler, -1));

    RenderPassInit description =
        Configuration::GetComplexType<RenderPassInit>("SplashRenderpass.SplashRenderpassInit", RenderPassInit());
    description.RasterizerDesc.CullMode = D3D11_CULL_NONE;
    RenderPass* pass = new RenderPass();
    pass->Init(description);
    renderPassManager->RegisterRenderPass(
        pass, description.UniqueName, static_cast<uint32_t>(description.RenderPassBucket), description.RenderCallFlags);

    splashGeometry = std::make_unique<FullScreenQuad>();
    Renderable* splash =
        new Renderable(material, splashGeometry.get(), BufferContainerManager::Instance()->Get(L"GOBuf"), {});
    pass->AddRenderable(splash);

    window->Activate();
    Camera* camera = gameObjectManager->GetMainCamera();
    renderPassManager->ClearCameraTarget(camera);
    pass->Render(*d3dClass, camera, RenderFlag(0));
    renderPassManager->Present(camera, true);
    window->PumpMessages();
}

void Application::BindKeys()
{
    inputManager->AddKeyDownCallback(kKeyEscape, [this]() { quit = true; });
    inputManager->AddKeyDownCallback(kKeyF7, []() { Application::SetFullscreen(); });
    inputManager->AddKeyDownCallback(kKeyF8, []() { Application::SetBorderless(); });
    // The load creates passes and shaders on its own thread: no reload until it is done.
    inputManager->AddKeyDownCallback(kKeyF5,
                                     [this]()
                                     {
                                         if (!loading)
                                             renderPassManager->ReloadShaders();
                                     });
}

void Application::FinishLoading()
{
    loading = false;
    ShowCursor(FALSE);
    MyTime::Instance()->Reset();
    gameObjectManager->Start();
    scene->Reset();
    // The cameras first, then the device, as when the window reports a size change.
    window->ReleaseResizeCallbacks();
    ApplyPendingResize();
}

void Application::Run()
{
    // The load runs on even when an error was logged meanwhile: the gate below waits for it, so
    // that nothing the teardown deletes is still in the load's hands.
    while (loading)
    {
        if (!sceneLoad.valid() || sceneLoad.wait_for(kLoadingWaitSlice) == std::future_status::ready)
        {
            if (!gameObjectManager)
            {
                Debug::LogError(std::string("No Game Loop was initialized."), LogLevel::Error);
                startupFailed = true;
                return;
            }
            FinishLoading();
        }
        RefreshDebugLayer();
        PumpWindowMessages();
    }

    // Errors of the scene's set-up or load (not warnings, such as a pass left out) stop the game
    // here, before its first frame.
    if (Debug::GetErrorCount() > 0)
    {
        Debug::LogError("The game cannot start: " + std::to_string(Debug::GetErrorCount()) +
                            " error(s) were logged while the scene was set up (see above).",
                        LogLevel::Error);
        startupFailed = true;
        return;
    }
    window->Activate();
    if (quit)
        return;
    // From here on every key reaches the scene: whoever drives the game waits for this line.
    Debug::Log(std::string("Scene started."));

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
    if (gameObjectManager)
    {
        gameObjectManager->Reset();
        gameObjectManager->Unpause();
    }
    if (scene)
        scene->Reset();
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
    // Cleared before the text is built: a watch the loading thread sets meanwhile marks it again.
    if (!Debug::IsLayerDirty())
        return;
    Debug::ClearLayerDirty();
    Debug::UpdateLayer();
}

void Application::Shutdown()
{
    // A load still running uses the managers deleted below.
    if (sceneLoad.valid())
        sceneLoad.wait();
    if (gameObjectManager)
        gameObjectManager->End();
    // Deletes every registered renderable, game objects included.
    delete frameWorker;
    frameWorker = nullptr;
    splashGeometry.reset();
    delete gameObjectManager;
    gameObjectManager = nullptr;
    delete scene;
    scene = nullptr;
    // Drops the handler slots that point at the application and the input manager.
    delete window;
    window = nullptr;
    delete inputManager;
    inputManager = nullptr;
    delete httpManager;
    httpManager = nullptr;
    delete guiCompositor;
    guiCompositor = nullptr;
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
