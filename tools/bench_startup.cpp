// Start-up and frame-time benchmark of the game scene: starts the game the way the entry point
// does (configuration, COM, application, game scene), measures the time until the first frame has
// been presented, then runs a fixed number of frames and prints the median and 99th-percentile
// CPU frame time. Needs a real window (Xvfb under Wine).
// Run from the game folder: cd out/game && ../../scripts/wine-run ../build/bench_startup.exe [frames]

#include <windows.h>

#include <objbase.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/Debug.h"
#include "game/GameScene.h"
#include "scene/Camera.h"
#include "scene/CameraComponent.h"

namespace
{
constexpr int kDefaultFrames = 300;
constexpr int kWarmUpFrames = 10;

double Seconds()
{
    static const double secondsPerTick = []
    {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return 1.0 / static_cast<double>(frequency.QuadPart);
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) * secondsPerTick;
}

// Notes when each frame starts (the camera's pre-render notification is the frame's second step)
// and ends the run after the wanted number of frames.
class FrameProbe : public CameraComponent
{
public:
    FrameProbe(ComponentOwner<Camera>* camera, int frames) : CameraComponent(camera), wanted(frames)
    {
        starts.reserve(static_cast<size_t>(frames) + kWarmUpFrames + 2);
    }

    void OnCameraPreRender(Camera*) override
    {
        starts.push_back(Seconds());
        if (static_cast<int>(starts.size()) >= wanted + kWarmUpFrames + 1)
            Application::Instance()->Quit();
    }

    std::vector<double> starts;
    int wanted;
};

double Percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, static_cast<size_t>(fraction * (values.size() - 1) + 0.5));
    return values[index];
}
}   // namespace

int main(int argc, char** argv)
{
    const double begin = Seconds();
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultFrames;

    Configuration::Load();
    if (Debug::GetErrorCount() > 0 || FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)))
    {
        std::fprintf(stderr, "bench_startup: start-up failed\n");
        return 1;
    }
    Application* app = Application::Instance();
    app->Init();
    if (Debug::GetErrorCount() > 0)
    {
        std::fprintf(stderr, "bench_startup: the application did not come up\n");
        return 1;
    }
    GameScene* scene = new GameScene();
    FrameProbe* probe = scene->GetCamera()->AddComponent<FrameProbe>(frames);
    app->SetScene(scene);
    app->LoadScene();
    app->Run();

    // Frame i lasts from its start to the next frame's start; the first frame ends when the
    // second begins.
    const std::vector<double> starts = probe->starts;
    app->Shutdown();
    CoUninitialize();
    if (starts.size() < static_cast<size_t>(kWarmUpFrames) + 3)
    {
        std::fprintf(stderr, "bench_startup: too few frames ran\n");
        return 1;
    }
    std::vector<double> frameMs;
    for (size_t i = kWarmUpFrames + 1; i < starts.size(); ++i)
        frameMs.push_back((starts[i] - starts[i - 1]) * 1000.0);

    std::printf("start-up to first frame: %.1f ms\n", (starts[1] - begin) * 1000.0);
    std::printf("frames measured: %zu (after %d warm-up frames)\n", frameMs.size(), kWarmUpFrames);
    std::printf("CPU frame time median: %.2f ms\n", Percentile(frameMs, 0.5));
    std::printf("CPU frame time 99th percentile: %.2f ms\n", Percentile(frameMs, 0.99));
    return 0;
}
