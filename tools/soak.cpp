// Soak of the game: plays rounds back to back with scripted input for a number of minutes and
// prints, once a minute, the process's memory, the device's reference count (every live buffer,
// view, texture and state holds one), the live game objects and the frame times of that minute.
// After the first round memory and counts should stay flat.
// Run from the game folder: cd out/game && ../../scripts/wine-run ../build/soak.exe [minutes]
// (default 30). The player enters a name, then in each round sweeps the view, swings the sword,
// throws shurikens and whirls whenever they are ready, and starts the next round two seconds
// after one ends. A round still going after three minutes is restarted.

#include <windows.h>

#include <objbase.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/Debug.h"
#include "core/ProcessMemory.h"
#include "game/GameScene.h"
#include "game/Player.h"
#include "game/PlayerInterface.h"
#include "game/PlayerWeapons.h"
#include "graphics/D3DClass.h"
#include "graphics/DeviceReferences.h"
#include "graphics/FrameProfiler.h"
#include "scene/Camera.h"
#include "scene/CameraComponent.h"
#include "scene/GUILabel.h"
#include "scene/GameObjectManager.h"

namespace
{
constexpr int kDefaultMinutes = 30;
constexpr double kSampleSeconds = 60.0;
constexpr double kRoundLimitSeconds = 180.0;
constexpr double kEndScreenSeconds = 2.0;
constexpr double kSwingSeconds = 0.4;   // sword pressed and released in turn

double Seconds()
{
    static const double secondsPerTick = []
    {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return 1.0 / double(frequency.QuadPart);
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return double(now.QuadPart) * secondsPerTick;
}

double MemoryMegabytes()
{
    return double(ProcessPrivateBytes()) / (1024.0 * 1024.0);
}

ULONG DeviceReferences()
{
    D3DClass* d3d = Application::GetD3DClass();
    return CountDeviceReferences(d3d ? d3d->GetDevice() : nullptr);
}

// Drives the rounds from the camera's pre-render notification, once a frame, and samples.
class SoakDriver : public CameraComponent
{
public:
    SoakDriver(ComponentOwner<Camera>* camera, double minutes) : CameraComponent(camera), seconds(minutes * 60.0) {}

    void OnCameraPreRender(Camera*) override
    {
        const double now = Seconds();
        if (start == 0.0)
        {
            start = now;
            sampleStart = now;
            std::printf("%6s %7s %-10s %10s %9s %8s %9s %9s\n", "minute", "rounds", "state", "memory MB", "device",
                        "objects", "frame med", "frame p99");
            std::fflush(stdout);
        }
        else
        {
            frameMilliseconds.push_back((now - lastFrame) * 1000.0);
        }
        lastFrame = now;
        Drive(now);
        if (now - sampleStart >= kSampleSeconds)
            Sample(now);
        if (now - start >= seconds)
            Application::Instance()->Quit();
    }

    int rounds = 0;

private:
    void Drive(double now)
    {
        GameScene* scene = GameScene::GetCurrent();
        Player* player = scene ? scene->GetPlayer() : nullptr;
        if (!player)
            return;
        const int32_t state = scene->GetState();
        if (state != lastState)
        {
            stateSince = now;
            if (state == GameScene::kStatePlaying)
                ++rounds;
            lastState = state;
        }
        switch (state)
        {
        case GameScene::kStateNameEntry:
            if (PlayerInterface* hud = player->GetInterface())
                if (GUILabel* name = hud->GetNameLabel())
                    name->text = L"Soak";
            scene->OnEnterPressed();
            break;
        case GameScene::kStatePlaying:
            if (now - stateSince > kRoundLimitSeconds)
                scene->OnEnterPressed();
            else
                Fight(player, now);
            break;
        case GameScene::kStateWon:
        case GameScene::kStateGameOver:
            if (now - stateSince > kEndScreenSeconds)
                scene->OnEnterPressed();
            break;
        default:
            break;
        }
    }

    // Sweeps the view 60 degrees to either side every eight seconds and uses every skill when ready.
    void Fight(Player* player, double now)
    {
        const float turn = 1.05f * float(std::sin((now - start) * DirectX::XM_2PI / 8.0));
        player->SetRotation(DirectX::XMQuaternionRotationRollPitchYaw(0.0f, turn, 0.0f));
        PlayerWeapons* weapons = player->GetComponent<PlayerWeapons>();
        if (!weapons)
            return;
        weapons->Shoot();
        weapons->TryWhirl();
        const bool pressed = std::fmod(now - start, 2.0 * kSwingSeconds) < kSwingSeconds;
        if (pressed != swordPressed)
        {
            pressed ? weapons->PressSword() : weapons->ReleaseSword();
            swordPressed = pressed;
        }
    }

    void Sample(double now)
    {
        GameObjectManager* objects = Application::GetGameObjectManager();
        const size_t live = objects ? objects->GetObjects().size() : 0;
        GameScene* scene = GameScene::GetCurrent();
        std::printf("%6.0f %7d %-10s %10.2f %9lu %8zu %9.2f %9.2f\n", (now - start) / 60.0, rounds,
                    scene ? GameScene::StateName(scene->GetState()) : "-", MemoryMegabytes(), DeviceReferences(), live,
                    FrameProfiler::Median(frameMilliseconds), FrameProfiler::Percentile99(frameMilliseconds));
        std::fflush(stdout);
        frameMilliseconds.clear();
        sampleStart = now;
    }

    double seconds;
    double start = 0.0;
    double sampleStart = 0.0;
    double lastFrame = 0.0;
    double stateSince = 0.0;
    int32_t lastState = -1;
    bool swordPressed = false;
    std::vector<double> frameMilliseconds;
};
}   // namespace

int main(int argc, char** argv)
{
    const double minutes = argc > 1 ? std::max(0.1, std::atof(argv[1])) : double(kDefaultMinutes);
    Configuration::Load();
    if (Debug::GetErrorCount() > 0 || FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)))
    {
        std::fprintf(stderr, "soak: start-up failed\n");
        return 1;
    }
    Application* app = Application::Instance();
    app->Init();
    if (Debug::GetErrorCount() > 0)
    {
        std::fprintf(stderr, "soak: the application did not come up\n");
        return 1;
    }
    GameScene* scene = new GameScene();
    SoakDriver* driver = scene->GetCamera()->AddComponent<SoakDriver>(minutes);
    app->SetScene(scene);
    app->LoadScene();
    app->Run();
    const int rounds = driver->rounds;
    app->Shutdown();
    CoUninitialize();
    std::printf("rounds played: %d\n", rounds);
    return 0;
}
