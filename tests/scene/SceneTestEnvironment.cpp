/*
 * Helpers that the scene tests call around the shared test start-up. The start-up lambda writes
 * the window size and a fixed time step into the configuration. The other functions reach the
 * application's window, scheduler and shared buffer container directly, without going through a
 * started frame loop.
 */
#include "SceneTestEnvironment.h"

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/Window.h"
#include "graphics/BufferContainer.h"
#include "graphics/BufferContainerManager.h"
#include "graphics/RenderPass.h"
#include "graphics/RenderPassManager.h"
#include "scene/GameObject.h"
#include "scene/GameObjectManager.h"
#include "tests/support/TestSupport.h"

bool StartSceneTestApplication(int width, int height)
{
    return StartTestApplication(
        [width, height]
        {
            Configuration::SetInt("Window.Width", width);
            Configuration::SetInt("Window.Height", height);
            // With a step of 0.01, one second of simulated time is 100 fixed steps.
            Configuration::SetFloat("Time.FixedDeltaTime", 0.01f);
        });
}

void JoinPendingObjects(GameObjectManager& manager)
{
    std::vector<GameObject*>& pending = manager.GetPendingObjects();
    // Pending objects go after the live ones in their current order. The pending list is then
    // cleared, so a second call adds nothing twice.
    manager.GetObjects().insert(manager.GetObjects().end(), pending.begin(), pending.end());
    pending.clear();
}

std::vector<ID3D11Buffer**> SharedContainerStageBuffers(uint32_t stageFlag)
{
    // The result of Get is used without a null check, so this needs the container named GOBuf to
    // exist already.
    return BufferContainerManager::Instance()->Get(L"GOBuf")->GetConstantBuffers(stageFlag);
}

void ResizeTestWindow(int width, int height)
{
    Window* window = Application::GetWindow();
    window->Resize(DirectX::XMINT2(width, height));
    // Messages are pumped before OnSizeChanged so the resize the window received is handled before
    // the size callbacks run.
    window->PumpMessages();
    window->OnSizeChanged();
}

RenderPassManager* SceneScheduler(std::unique_ptr<RenderPassManager>& own)
{
    // The application makes the scheduler in its full start-up; a bare test start may not have one.
    if (RenderPassManager* passes = Application::GetRenderPassManager())
        return passes;
    // The caller's own keeps this fallback alive; the returned pointer dangles once own is reset
    // or leaves scope.
    own = std::make_unique<RenderPassManager>(Application::GetD3DClass());
    return own.get();
}

RenderPass* CreateSceneCubePass(RenderPassManager& passes, const std::wstring& name)
{
    // The shader path setting is changed before the pass is made so the run-time compile finds
    // SceneCube in the test data. The setting stays changed afterwards.
    Configuration::SetWString("Pathes.ShaderHLSL", StringToWString(TestDataPath("scene/")));
    RenderPassInit description;
    description.UniqueName = name;
    description.ShaderInit.ShaderMask = ShaderType(1 | 16);
    description.ShaderInit.VertexShader.IsCompiled = false;
    description.ShaderInit.VertexShader.Filename = L"SceneCube";
    description.ShaderInit.VertexShader.EntryPoint = "vsSceneCube";
    // Copying the vertex-shader description gives the pixel shader the same file and compile
    // setting; only its entry point is then replaced.
    description.ShaderInit.PixelShader = description.ShaderInit.VertexShader;
    description.ShaderInit.PixelShader.EntryPoint = "psSceneCube";
    return passes.CreateRenderPass(description);
}
