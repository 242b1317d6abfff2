#pragma once
// The application: owns every manager that lives for the whole run (device layer, window, input,
// render-pass scheduler, GUI compositor, game-object manager, scene, HTTP settings, frame worker),
// brings them up in a fixed order with the error count as the gate between stages, loads the scene
// in the background behind a splash frame, runs the main loop and tears everything down in a fixed
// order. One instance, reached through Instance(); everything here runs on the main thread except
// the scene's own load.

#include "core/FrameSequence.h"
#include "core/Singleton.h"

#include <windows.h>

#include <cstdint>
#include <future>
#include <memory>

class BaseScene;
class D3DClass;
class FrameWorker;
class Geometry;
class GameObjectManager;
class GUICompositor;
class HTTPManager;
class InputManager;
class RenderPassManager;
class Window;

class Application : public Singleton<Application>
{
public:
    // Goes before every other singleton at process exit.
    static constexpr int kSingletonExitOrder = 1;

    // Engine key codes of the application's bindings.
    static constexpr int32_t kKeyEscape = 97;
    static constexpr int32_t kKeyF5 = 85;
    static constexpr int32_t kKeyF7 = 87;
    static constexpr int32_t kKeyF8 = 88;

    // Device layer (no device yet), window, random stream, HTTP settings and input manager.
    Application();
    // Waits for a scene load still running; owned objects are deleted by Shutdown, not here.
    ~Application() override;

    // Time settings, the window-message handler, the head-mounted-display runtime, the device, the
    // scheduler, the GUI compositor and the frame worker. Failures show in the error count.
    void Init();
    // The game-object manager, one splash frame, the background scene load and the key bindings.
    // The scene must have been set (CreateGameScene).
    void LoadScene();
    // Waits for the scene load and starts the scene; then, unless errors were logged (the start-up
    // has failed, see HasStartupFailed), runs frames until the quit flag is set.
    void Run();
    // Restarts the round: time, objects (and their pause), scene.
    void Restart();
    void Quit() { quit = true; }
    // The window's application handler: resizes, activation and close requests.
    void OnWindowMessage(uint32_t message, WPARAM wParam);
    // Ends every object and deletes the owned managers in teardown order.
    void Shutdown();

    // Takes ownership of the scene that LoadScene will load.
    void SetScene(BaseScene* newScene) { scene = newScene; }
    bool IsLoading() const { return loading; }
    bool IsQuitRequested() const { return quit; }
    // Run stopped before the first frame because errors were logged while the scene was set up.
    bool HasStartupFailed() const { return startupFailed; }

    static Window* GetWindow() { return Instance()->window; }
    static GameObjectManager* GetGameObjectManager() { return Instance()->gameObjectManager; }
    static InputManager* GetInputManager() { return Instance()->inputManager; }
    static RenderPassManager* GetRenderPassManager() { return Instance()->renderPassManager; }
    static D3DClass* GetD3DClass() { return Instance()->d3dClass; }
    static GUICompositor* GetGUICompositor() { return Instance()->guiCompositor; }
    static HTTPManager* GetHTTPManager() { return Instance()->httpManager; }
    static BaseScene* GetScene() { return Instance()->scene; }

    static void InitInstance() { Instance()->Init(); }
    static void RunInstance() { Instance()->Run(); }
    static void RestartInstance() { Instance()->Restart(); }
    static void ShutdownInstance() { Instance()->Shutdown(); }

    // Window modes: full screen (mode 2) and the borderless desktop-size window (mode 1). Without an
    // argument they toggle. Ignored while the scene is loading (the load is creating GPU objects).
    static void SetFullscreen(bool on);
    static void SetFullscreen();
    static void SetBorderless(bool on);
    static void SetBorderless();

    static void UpdateTime();
    static void LoadTimeSettings();
    static float GetConfiguredFixedDeltaTime();
    // Resets the clock the way the main loop does; returns the current time in seconds.
    static double ResetTime();
    static void UpdateSound();

    // The main loop's accumulators (never reset) and the frame settings read at scene load.
    const FrameAccumulators& GetFrameAccumulators() const { return accumulators; }

private:
    friend class ApplicationFrameStages;

    void DrawSplashFrame();
    void BindKeys();
    void FinishLoading();
    void ApplyPendingResize();
    void ResizeDevice(WPARAM sizeType);
    void PumpWindowMessages();
    void RefreshDebugLayer();

    InputManager* inputManager = nullptr;
    bool loading = true;
    std::future<void> sceneLoad;
    RenderPassManager* renderPassManager = nullptr;
    D3DClass* d3dClass = nullptr;
    Window* window = nullptr;
    GameObjectManager* gameObjectManager = nullptr;
    GUICompositor* guiCompositor = nullptr;
    BaseScene* scene = nullptr;
    HTTPManager* httpManager = nullptr;
    bool quit = false;
    bool startupFailed = false;
    bool postFrameCounter = false;
    float timedEventSpan = 0.0f;
    FrameWorker* frameWorker = nullptr;

    // A resize that arrived while the scene was loading, applied once the load has finished.
    bool resizePending = false;
    WPARAM pendingSizeType = SIZE_RESTORED;
    FrameAccumulators accumulators;
    // The splash renderable's geometry; the renderable itself belongs to the frame worker.
    std::unique_ptr<Geometry> splashGeometry;
};
