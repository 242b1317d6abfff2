#include "GameSkyRun.h"

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/Debug.h"
#include "core/InputManager.h"
#include "core/MyTime.h"
#include "game/GameScene.h"
#include "game/Player.h"
#include "game/PlayerInterface.h"
#include "graphics/D3DClass.h"
#include "graphics/Texture.h"
#include "scene/Camera.h"
#include "scene/GameObject.h"
#include "scene/GameObjectManager.h"
#include "world/Firmament.h"
#include "world/Sun.h"
#include "tests/support/GameProcess.h"
#include "tests/support/GpuReadback.h"
#include "tests/support/TestApplication.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace
{
// Frames drawn at a new time of day before its frame is read: the sun follows the clock in the
// frame after the change, the moon and the stars follow the sun. A view turned towards the sun turns
// in the frame after that, and the camera follows the head in the next.
constexpr int kSettleFrames = 6;
constexpr int kFaceSunFrame = 2;
// Guards against a run that never gets there (the frames themselves are not timed), generous
// enough for a loaded two-core machine.
constexpr ULONGLONG kCountdownLimitMs = 300000;
constexpr ULONGLONG kRunLimitMs = 600000;

uint8_t EncodeChannel(float linear, bool srgb)
{
    float value = std::clamp(linear, 0.0f, 1.0f);
    if (srgb)
        value = value <= 0.0031308f ? 12.92f * value : 1.055f * std::pow(value, 1.0f / 2.4f) - 0.055f;
    return static_cast<uint8_t>(std::lround(value * 255.0f));
}

// The frame last drawn into the main camera's colour target, as the copy to the back buffer writes
// it (clamped to 0..1, encoded for the back buffer's format).
SkyFrame ReadShownFrame()
{
    SkyFrame frame;
    D3DClass* device = Application::GetD3DClass();
    Camera* camera = Application::GetGameObjectManager()->GetMainCamera();
    Texture* target = camera ? camera->GetCurrentRenderTarget() : nullptr;
    Texture* backBuffer = device->GetMainRenderTarget();
    if (!target || !target->GetResource() || !backBuffer)
        return frame;
    const D3D11_TEXTURE2D_DESC desc = target->GetDesc();
    const DXGI_FORMAT shown = backBuffer->GetDesc().Format;
    const bool srgb = shown == DXGI_FORMAT_R8G8B8A8_UNORM_SRGB || shown == DXGI_FORMAT_B8G8R8A8_UNORM_SRGB;
    const std::vector<DirectX::XMFLOAT4> colours = ReadLinearColours(*device, *target->GetResource(), desc.Format);
    if (colours.size() != size_t(desc.Width) * desc.Height)
        return frame;
    frame.width = int(desc.Width);
    frame.height = int(desc.Height);
    frame.bgra.reserve(colours.size() * 4);
    for (const DirectX::XMFLOAT4& colour : colours)
    {
        frame.bgra.push_back(EncodeChannel(colour.z, srgb));
        frame.bgra.push_back(EncodeChannel(colour.y, srgb));
        frame.bgra.push_back(EncodeChannel(colour.x, srgb));
        frame.bgra.push_back(EncodeChannel(colour.w, false));
    }
    return frame;
}

// Plays the part of the player and of the camera operator: enters a name, waits for the round,
// then sets each time of day, lets the frames settle and reads the frame shown. Ends the main loop
// when done (or when the round does not start).
class SkyDirector : public GameObject
{
public:
    SkyDirector(const std::vector<SkyTime>& times, SkyRun& run) : times(times), run(run) {}

    void Update() override
    {
        GameObject::Update();
        const ULONGLONG now = GetTickCount64();
        if (start == 0)
            start = now;
        if (now - start > kRunLimitMs)
            return Finish("the frames did not come in time");
        GameScene* scene = GameScene::GetCurrent();
        if (!scene || !scene->GetPlayer())
            return Finish("the game scene has no player");
        switch (phase)
        {
        case Phase::Prompt:
            // The name prompt covers the view: a name and Enter start the countdown.
            scene->GetPlayer()->GetInterface()->ShowNamePrompt(L"Sky");
            Application::GetInputManager()->OnKeyDown(EngineKey::Return);
            Application::GetInputManager()->OnKeyUp(EngineKey::Return);
            phase = Phase::Countdown;
            countdownStart = now;
            return;
        case Phase::Countdown:
            if (scene->GetState() != GameScene::kStatePlaying)
            {
                if (now - countdownStart > kCountdownLimitMs)
                    Finish("the round did not start");
                return;
            }
            run.playing = true;
            ShowTime(0);
            phase = Phase::Shots;
            return;
        case Phase::Shots:
            if (++settled == kFaceSunFrame && times[run.frames.size()].faceSun)
                FaceSun(*scene->GetPlayer());
            if (settled < kSettleFrames)
                return;
            run.frames.push_back(ReadShownFrame());
            if (run.frames.size() == times.size())
                return Finish("");
            ShowTime(run.frames.size());
            return;
        case Phase::Done:
            return;
        }
    }

private:
    enum class Phase
    {
        Prompt,
        Countdown,
        Shots,
        Done
    };

    void ShowTime(size_t index)
    {
        ClockTime& clock = MyTime::Instance()->clock;
        clock.hour = times[index].hour;
        clock.minute = times[index].minute;
        clock.seconds = 0.0f;
        settled = 0;
    }

    // Turns the body about the vertical and the head about its right vector, the way the mouse
    // turns them, so that the view points at the sun.
    static void FaceSun(Player& player)
    {
        const Sun* sun = nullptr;
        for (GameObject* object : Application::GetGameObjectManager()->GetObjects())
            if (const Firmament* sky = dynamic_cast<const Firmament*>(object))
                sun = sky->GetSun();
        GameObject* head = player.GetHead();
        if (!sun || !head)
            return;
        const DirectX::XMFLOAT3 toSun = sun->GetDirectionToSun();
        DirectX::XMFLOAT3 view;
        DirectX::XMStoreFloat3(&view, DirectX::XMVector3Rotate(DirectX::XMVectorSet(0, 0, 1, 0),
                                                               DirectX::XMLoadFloat4(&head->GetWorldRotation())));
        const float yaw = std::atan2(toSun.x, toSun.z) - std::atan2(view.x, view.z);
        const float pitch = std::acos(std::clamp(toSun.y, -1.0f, 1.0f)) - std::acos(std::clamp(view.y, -1.0f, 1.0f));
        player.Rotate(DirectX::XMQuaternionRotationRollPitchYaw(0.0f, yaw, 0.0f));
        head->Rotate(DirectX::XMQuaternionRotationRollPitchYaw(pitch, 0.0f, 0.0f));
    }

    void Finish(const std::string& why)
    {
        run.failure = why;
        phase = Phase::Done;
        Application::Instance()->Quit();
    }

    std::vector<SkyTime> times;
    SkyRun& run;
    Phase phase = Phase::Prompt;
    ULONGLONG start = 0;
    ULONGLONG countdownStart = 0;
    int settled = 0;
};

// The game's scene with the director added last, so that it acts after every other object's update.
class DirectedGameScene : public GameScene
{
public:
    DirectedGameScene(const std::vector<SkyTime>& times, SkyRun& run) : times(times), run(run) {}

    void Load(GameObjectManager* manager) override
    {
        GameScene::Load(manager);
        manager->AddObject<SkyDirector>(times, run);
    }

private:
    std::vector<SkyTime> times;
    SkyRun& run;
};

// The first of the numbered files of the log ("console" -> Logs/console_000.txt), empty when none.
std::string ReadLog(const fs::path& folder, const std::string& logName)
{
    std::vector<fs::path> logs;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder / "Logs", error))
    {
        const std::string file = entry.path().filename().string();
        if (file.rfind(logName + "_", 0) == 0)
            logs.push_back(entry.path());
    }
    std::sort(logs.begin(), logs.end());
    return logs.empty() ? std::string() : GameProcess::ReadFile(logs.front().string());
}
}   // namespace

std::vector<double> SkyFrame::Brightness(double left, double top, double right, double bottom) const
{
    std::vector<double> values;
    for (int y = int(top * height); y < int(bottom * height); ++y)
        for (int x = int(left * width); x < int(right * width); ++x)
        {
            const uint8_t* texel = &bgra[(size_t(y) * width + x) * 4];
            values.push_back(std::max({texel[0], texel[1], texel[2]}) / 255.0);
        }
    return values;
}

double SkyFrame::Mean(int channel, double left, double top, double right, double bottom) const
{
    double sum = 0.0;
    int count = 0;
    for (int y = int(top * height); y < int(bottom * height); ++y)
        for (int x = int(left * width); x < int(right * width); ++x, ++count)
            sum += bgra[(size_t(y) * width + x) * 4 + channel];
    return count ? sum / count / 255.0 : 0.0;
}

SkyRun RunGameSky(const std::string& name, const std::vector<SkyTime>& times,
                  const std::vector<std::string>& extraConfig)
{
    SkyRun run;
    if (times.empty())
        return run;
    std::vector<std::string> lines = {".Debug",
                                      "bool ConsoleLogFile true",
                                      "bool ShowLayer false",
                                      ".Clock",
                                      "float TimeFactor 0.0",
                                      "int StartHour " + std::to_string(times[0].hour),
                                      "int StartMinute " + std::to_string(times[0].minute),
                                      "int StartSeconds 0",
                                      ".World",
                                      "float Latitude 0.0",
                                      "enum TimeOfYear 2",
                                      ".Control",
                                      "float Lookspeed 0.0",
                                      "bool CatchMouse false",
                                      // Nothing ends the round or walks into the view meanwhile.
                                      ".Player",
                                      "bool GodMode true",
                                      ".Enemy",
                                      "int StartEnemies 0",
                                      "float InitialSpawnInterval 1000000.0"};
    lines.insert(lines.end(), extraConfig.begin(), extraConfig.end());
    const fs::path folder = GameProcess::PrepareFolder(name, lines);
    // The game reads its Config and Data, and writes its Logs, relative to its working folder (the
    // log files stay open: the test's own folder comes back once the run is over).
    const fs::path testFolder = fs::current_path();
    fs::current_path(folder);
    const auto restore = [&testFolder] { fs::current_path(testFolder); };
    if (!Configuration::Load())
    {
        run.failure = "the configuration did not load";
        restore();
        return run;
    }
    Debug::InitConsoleLog();
    if (!StartTestApplication([] {}, [] { return Application::GetRenderPassManager() != nullptr; }))
    {
        run.failure = "the application did not start";
        restore();
        return run;
    }
    Application* app = Application::Instance();
    app->SetScene(new DirectedGameScene(times, run));
    app->LoadScene();
    app->Run();
    if (run.frames.size() != times.size() && run.failure.empty())
        run.failure = "the main loop ended early";
    run.log = ReadLog(folder, "console");
    run.errors = ReadLog(folder, "errors");
    restore();
    return run;
}
