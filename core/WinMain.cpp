// The program's entry point: configuration, console log, COM and the application, each stage
// gated by the error count; then the game scene, the main loop and the teardown.

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/Debug.h"
#include "game/GameScene.h"

#include <objbase.h>
#include <windows.h>

#include <cstdio>
#include <string>

namespace
{
constexpr int kExitSuccess = 0;
constexpr int kExitStartupFailed = 1;

// Settings without which the main loop cannot run at all; logged as errors so that the
// configuration gate stops the start-up before any window exists.
void CheckStartupSettings()
{
    const float fixedStep = Configuration::GetFloat("Time.FixedDeltaTime", 0.0f);
    if (!(fixedStep > 0.0f))
        Debug::LogError("\"Time.FixedDeltaTime\" must be greater than 0 (it is " + std::to_string(fixedStep) +
                            "); the fixed-step loop could never end.",
                        LogLevel::Error);
}
}   // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    int exitCode = kExitStartupFailed;
    Configuration::Load();
    if (Debug::GetErrorCount() == 0)
        CheckStartupSettings();

    if (Debug::GetErrorCount() == 0)
    {
        Debug::InitConsoleLog();
        // S_FALSE (already initialised on this thread) is a success and needs its CoUninitialize
        // like S_OK; a failure leaves COM unusable for the device, the image loaders and text.
        const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        if (FAILED(com))
        {
            char code[16];
            snprintf(code, sizeof(code), "0x%08lX", static_cast<unsigned long>(com));
            Debug::LogError(std::string("CoInitializeEx failed with HRESULT ") + code + "; start-up stops.", LogLevel::Error);
        }
        else
        {
            Application* app = Application::Instance();
            app->Init();
            if (Debug::GetErrorCount() <= 0)
            {
                CreateGameScene();
                // Run waits for the scene load whatever was logged; errors of the scene's set-up
                // or load make it stop before the first frame, a failed start-up.
                app->Run();
                app->Shutdown();
                if (!app->HasStartupFailed())
                    exitCode = kExitSuccess;
            }
            Debug::PauseAtExit();
            CoUninitialize();
            return exitCode;
        }
    }
    Debug::PauseAtExit();
    return exitCode;
}
