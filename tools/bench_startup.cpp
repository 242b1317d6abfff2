// Start-up and frame-time benchmark of the game scene: starts the game the way the entry point
// does (configuration, COM, application, game scene), measures the time until the first frame has
// been presented, then runs a fixed number of frames and prints the median and 99th-percentile
// CPU frame time. Needs a real window (Xvfb under Wine).
// Run from the game folder: cd out/game && ../../scripts/wine-run ../build/bench_startup.exe [frames]
// [--particle-systems N]: N particle systems of 1,000 particles each in front of the camera, made
// in the first frame.
// [--without EFFECT]: the camera's post-process EFFECT (lineardepth, motionblur, lensflares, hdr), the
// floor's reflection (reflection), the shadow maps (shadows), the shadow phase's leaving out casters
// an earlier cascade serves (cascadeskip), the sun's shadows on every lit material but the floor's
// (figureshadows) or the GUI layers (gui) is taken off
// after the scene has loaded, to measure what it costs; may be repeated.
// [--no-sky]: the sky is not drawn: no moon and no stars (nor their star map), and the sky strip and
// the sun's quads hidden from the first frame. The sun still lights the scene and casts its shadows.
// [--enemies N]: N enemies (melee and ranged by the spawner's share) in a ring 6 to 12 units around
// the camera, in front of it, placed from a fixed seed in the first frame; game time then runs (the
// spawner kept quiet), so they walk up to the player and attack as in a round. N may be 0.
// [--round]: a round is started in the first frame (a name typed, Enter pressed), so the HUD is shown
// and its clock runs; the enemies are placed once the countdown is over (the round's start clears the
// scene) and the measured frames begin then (the start-up figure then includes the countdown).
// [--profile]: the camera sweeps 35 degrees to either side over the measured frames and each frame
// is profiled by phase (CPU and GPU time, draws, full-resolution-equivalent passes); the table and
// the frame's floor on this rasterizer (from a plain Direct3D 11 loop run afterwards) are printed.
// [--still]: game time advances a fixed step a frame, stops once the warm-up frames are over and the
// enemies' spawn effects have ended, and the camera does not sweep, so every measured frame of every
// run draws the same scene and runs can be compared with each other.

#include <windows.h>

#include <objbase.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/Debug.h"
#include "core/MyTime.h"
#include "core/Random.h"
#include "game/EnemySpawner.h"
#include "game/GameScene.h"
#include "game/MeleeEnemy.h"
#include "game/Player.h"
#include "game/PlayerInterface.h"
#include "game/RangeEnemy.h"
#include "graphics/D3DClass.h"
#include "graphics/FrameProfiler.h"
#include "graphics/RenderPassManager.h"
#include "scene/Camera.h"
#include "scene/CameraComponent.h"
#include "scene/GUILabel.h"
#include "scene/GUILayer.h"
#include "scene/GameObjectManager.h"
#include "scene/IShadowReceiver.h"
#include "scene/PhongShading.h"
#include "tools/bench/PhaseReport.h"
#include "world/ITerrain.h"
#include "world/Firmament.h"
#include "world/HDRToneMapBloom.h"
#include "world/LensFlareComponent.h"
#include "world/LinearDepthBuffer.h"
#include "world/MotionBlur.h"
#include "world/ParticleSystem.h"
#include "world/Stars.h"
#include "world/Sun.h"

namespace
{
constexpr int kDefaultFrames = 300;
constexpr int kWarmUpFrames = 10;
constexpr uint32_t kParticlesPerSystem = 1000;
constexpr uint32_t kEnemySeed = 2112;
constexpr float kSweepRadians = 0.61f;   // 35 degrees
constexpr double kStillStepSeconds = 1.0 / 30.0;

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

// Takes the named post-process off the camera; false when the camera has none of that kind.
template <class T> bool Remove(Camera* camera)
{
    T* component = camera->GetComponent<T>();
    if (!component)
        return false;
    camera->RemoveComponent(component);
    return true;
}

// Hides every GUI layer of the camera: no text drawn, no layer composited.
bool HideGui(Camera* camera)
{
    bool any = false;
    for (Component<Camera>* component : camera->GetComponents())
        if (GUILayer* layer = dynamic_cast<GUILayer*>(component))
        {
            layer->Hide();
            any = true;
        }
    return any;
}

// The lit materials of the figures go back to the blank "FullLightMap" and the floor alone keeps the
// sun's shadows, as before every lit material received them.
bool ShadowOnlyTheFloor()
{
    GameObjectManager* manager = Application::GetGameObjectManager();
    if (!manager || manager->GetLights().empty() || !manager->GetTerrain())
        return false;
    PhongShading::ReceiveShadowsFrom(nullptr);
    IShadowReceiver* floor = dynamic_cast<IShadowReceiver*>(manager->GetTerrain()->GetMaterial());
    if (!floor)
        return false;
    floor->SetShadowMap(manager->GetLights().front());
    return true;
}

bool RemoveEffect(Camera* camera, const std::string& effect)
{
    if (effect == "reflection")
    {
        Application::GetRenderPassManager()->SetReflectionsEnabled(false);
        return true;
    }
    if (effect == "shadows")
    {
        Configuration::SetBool("Shadow.Enable", false);
        return true;
    }
    if (effect == "cascadeskip")
    {
        // Every caster drawn into every cascade its box touches.
        Application::GetRenderPassManager()->SetSkipCoveredCascades(false);
        return true;
    }
    if (effect == "figureshadows")
        return ShadowOnlyTheFloor();
    if (effect == "gui")
        return HideGui(camera);
    if (effect == "lineardepth")
        return Remove<LinearDepthBuffer>(camera);
    if (effect == "motionblur")
        return Remove<MotionBlur>(camera);
    if (effect == "lensflares")
        return Remove<LensFlareComponent>(camera);
    if (effect == "hdr")
        return Remove<HDRToneMapBloom>(camera);
    return false;
}

// Notes when each frame starts (the camera's pre-render notification is the frame's second step)
// and ends the run after the wanted number of frames.
class FrameProbe : public CameraComponent
{
public:
    FrameProbe(ComponentOwner<Camera>* camera, int frames, int particleSystems, int enemies, bool hideSky)
        : CameraComponent(camera), wanted(frames), particleSystems(particleSystems), enemies(enemies), hideSky(hideSky)
    {
        starts.reserve(static_cast<size_t>(frames) + kWarmUpFrames + 2);
    }

    void OnCameraPreRender(Camera* camera) override
    {
        if (!setUp)
        {
            setUp = true;
            starMapMilliseconds = StarMapMilliseconds();
            AddParticleSystems(camera);
            if (round)
                StartRound();
            else
                AddEnemies(camera);
            RemoveEffects(camera);
            if (hideSky)
                HideSky();
        }
        // The countdown's end restarts the scene: the enemies come one frame after play has begun,
        // and the frames before do not count.
        if (round && !roundPlaying)
        {
            GameScene* scene = GameScene::GetCurrent();
            if (scene && scene->GetState() == GameScene::kStatePlaying && ++playingFrames > 1)
            {
                roundPlaying = true;
                AddEnemies(camera);
            }
            else
            {
                return;
            }
        }
        // Game time goes on by a thirtieth of a second a frame whatever the frames take, so the
        // scene stands still in the same state in every run; the frames before do not count.
        if (still)
        {
            if (stillClock < 0.0)
                stillClock = MyTime::Instance()->GetCurrentTime();
            stillClock += kStillStepSeconds;
            MyTime::Instance()->OverrideNow(stillClock);
        }
        if (still && !frozen)
        {
            if (++stillWaitFrames < kWarmUpFrames || SpawnEffectsLeft())
                return;
            frozen = true;
            MyTime::Instance()->SetTimeScale(0.0f);
        }
        starts.push_back(Seconds());
        if (profile)
            FollowCameraPath();
        if (static_cast<int>(starts.size()) >= wanted + kWarmUpFrames + 1)
            Application::Instance()->Quit();
    }

    // The profiler starts with the first measured frame (it is installed mid-frame, so it counts
    // from the next frame's start).
    void FollowCameraPath()
    {
        const int frame = static_cast<int>(starts.size()) - 1;
        if (frame == kWarmUpFrames && !profiler)
        {
            D3DClass* device = Application::GetD3DClass();
            profiler = std::make_unique<FrameProfiler>(device->GetDevice(), device->GetDeviceContext());
            FrameProfiler::Install(profiler.get());
        }
        GameScene* scene = GameScene::GetCurrent();
        if (still || !scene || !scene->GetPlayer())
            return;
        const float turn = kSweepRadians * std::sin(DirectX::XM_2PI * float(frame) / float(wanted + kWarmUpFrames));
        scene->GetPlayer()->SetRotation(DirectX::XMQuaternionRotationRollPitchYaw(0.0f, turn, 0.0f));
    }

    // Stops profiling and prints the table with the floor measured now, on the same device.
    void ReportProfile()
    {
        if (!profiler)
            return;
        profiler->Finish();
        FrameProfiler::Install(nullptr);
        D3DClass* device = Application::GetD3DClass();
        const D3D11_VIEWPORT& viewport = device->GetMainViewport();
        const PlainPassCosts plain = MeasurePlainPassCosts(device->GetDevice(), device->GetDeviceContext(),
                                                           int(viewport.Width), int(viewport.Height));
        PrintPhaseReport(*profiler, plain, double(viewport.Width) * double(viewport.Height));
    }

    bool profile = false;
    bool round = false;
    bool still = false;
    std::unique_ptr<FrameProfiler> profiler;

    std::vector<double> starts;
    int wanted;
    int particleSystems;
    int enemies;
    bool hideSky;
    double starMapMilliseconds = 0.0;
    // Post-processes to take off once the scene has loaded (the load runs on a thread of its own).
    std::vector<std::string> without;
    bool removalFailed = false;

private:
    static void StartRound()
    {
        GameScene* scene = GameScene::GetCurrent();
        if (!scene || !scene->GetPlayer())
            return;
        if (PlayerInterface* hud = scene->GetPlayer()->GetInterface())
            if (GUILabel* name = hud->GetNameLabel())
                name->text = L"Bench";
        scene->OnEnterPressed();
    }

    // Calls visit for each live and pending object of type T until it returns true; returns whether
    // one did.
    template <class T, class Visit> static bool VisitObjects(Visit visit)
    {
        GameObjectManager* objects = Application::GetGameObjectManager();
        if (!objects)
            return false;
        for (std::vector<GameObject*>* list : {&objects->GetObjects(), &objects->GetPendingObjects()})
            for (GameObject* object : *list)
                if (T* typed = dynamic_cast<T*>(object))
                    if (visit(*typed))
                        return true;
        return false;
    }

    // True while any enemy's spawn effect is still playing.
    static bool SpawnEffectsLeft()
    {
        return VisitObjects<EnemyBase>([](EnemyBase& enemy) { return enemy.GetSpawnEffect() != nullptr; });
    }

    bool setUp = false;
    bool frozen = false;
    int stillWaitFrames = 0;
    double stillClock = -1.0;
    bool roundPlaying = false;
    int playingFrames = 0;

    void RemoveEffects(Camera* camera)
    {
        for (const std::string& effect : without)
        {
            if (!RemoveEffect(camera, effect))
            {
                std::fprintf(stderr, "bench_startup: no effect %s to take off\n", effect.c_str());
                removalFailed = true;
                Application::Instance()->Quit();
            }
            std::printf("without: %s\n", effect.c_str());
        }
        std::fflush(stdout);
    }

    // How long the stars' cube took to paint; 0 without stars.
    static double StarMapMilliseconds()
    {
        double milliseconds = 0.0;
        VisitObjects<Stars>(
            [&](Stars& stars)
            {
                milliseconds = stars.GetGenerationMilliseconds();
                return true;
            });
        return milliseconds;
    }

    // The sky strip and the sun's two quads stop being drawn; the sun keeps lighting the scene.
    static void HideSky()
    {
        VisitObjects<Firmament>(
            [](Firmament& sky)
            {
                sky.SetVisible(false);
                if (Sun* sun = sky.GetSun())
                {
                    sun->SetVisible(false);
                    if (sun->GetBillboard())
                        sun->GetBillboard()->SetVisible(false);
                }
                return false;
            });
    }

    // Enemies standing in the half ring ahead of the camera (+z), facing nowhere in particular.
    void AddEnemies(Camera* camera)
    {
        GameObjectManager* objects = Application::GetGameObjectManager();
        GameScene* scene = GameScene::GetCurrent();
        if (enemies < 0 || !objects || !camera || !scene || !scene->GetPlayer())
            return;
        // Only the benchmark's enemies: no waves. Game time runs as in a round.
        Configuration::SetInt("Enemy.StartEnemies", 0);
        Configuration::SetFloat("Enemy.InitialSpawnInterval", 1.0e9f);
        if (EnemySpawner* spawner = scene->GetPlayer()->GetComponent<EnemySpawner>())
            spawner->LoadSettings();
        MyTime::Instance()->SetTimeScale(1.0f);
        Random::SeedWith("General", kEnemySeed);
        const float range = Configuration::GetFloat("Enemy.RangePercentage", 0.1f);
        const DirectX::XMFLOAT3 eye = camera->GetWorldPosition();
        for (int i = 0; i < enemies; ++i)
        {
            const float radius = 6.0f + 6.0f * Random::NextFloat("General");
            const float angle = (Random::NextFloat("General") - 0.5f) * DirectX::XM_PIDIV2;
            EnemyBase* enemy = Random::NextFloat("General") < range
                                   ? static_cast<EnemyBase*>(objects->AddObject<RangeEnemy>(scene->GetPlayer()))
                                   : static_cast<EnemyBase*>(objects->AddObject<MeleeEnemy>(scene->GetPlayer()));
            enemy->SetPosition(eye.x + radius * std::sin(angle), 1.0f, eye.z + radius * std::cos(angle));
        }
    }

    // A row of looping emitters 6 units ahead of the camera, rising and swirling a little.
    void AddParticleSystems(Camera* camera)
    {
        GameObjectManager* objects = Application::GetGameObjectManager();
        if (!objects || !camera)
            return;
        const DirectX::XMFLOAT3 eye = camera->GetWorldPosition();
        for (int i = 0; i < particleSystems; ++i)
        {
            Transformation node;
            node.SetPosition(eye.x - 3.0f + 6.0f * (float(i) + 0.5f) / float(particleSystems), eye.y - 0.5f,
                             eye.z + 6.0f);
            node.SetScale(0.5f, 0.1f, 0.5f);
            ParticleSystem* system = objects->AddObject<ParticleSystem>(kParticlesPerSystem, node);
            system->emissionVelocity = DirectX::XMFLOAT3(0.0f, 1.0f, 0.0f);
            system->SetSpread(0.3f);
            system->SetDuration(1.5f);
        }
    }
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
    int frames = kDefaultFrames;
    int particleSystems = 0;
    std::vector<std::string> without;
    bool hideSky = false;
    int enemies = -1;
    bool profile = false;
    bool round = false;
    bool still = false;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--particle-systems") == 0 && i + 1 < argc)
            particleSystems = std::max(0, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--without") == 0 && i + 1 < argc)
            without.push_back(argv[++i]);
        else if (std::strcmp(argv[i], "--no-sky") == 0)
            hideSky = true;
        else if (std::strcmp(argv[i], "--profile") == 0)
            profile = true;
        else if (std::strcmp(argv[i], "--round") == 0)
            round = true;
        else if (std::strcmp(argv[i], "--still") == 0)
            still = true;
        else if (std::strcmp(argv[i], "--enemies") == 0 && i + 1 < argc)
            enemies = std::max(0, std::atoi(argv[++i]));
        else
            frames = std::max(1, std::atoi(argv[i]));
    }

    Configuration::Load();
    if (Debug::GetErrorCount() > 0 || FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)))
    {
        std::fprintf(stderr, "bench_startup: start-up failed\n");
        return 1;
    }
    if (hideSky)
        Configuration::SetBool("Stars.Enable", false);
    Application* app = Application::Instance();
    app->Init();
    if (Debug::GetErrorCount() > 0)
    {
        std::fprintf(stderr, "bench_startup: the application did not come up\n");
        return 1;
    }
    GameScene* scene = new GameScene();
    FrameProbe* probe = scene->GetCamera()->AddComponent<FrameProbe>(frames, particleSystems, enemies, hideSky);
    probe->profile = profile;
    probe->round = round;
    probe->still = still;
    app->SetScene(scene);
    probe->without = without;
    app->LoadScene();
    app->Run();
    probe->ReportProfile();

    // Frame i lasts from its start to the next frame's start; the first frame ends when the
    // second begins.
    const std::vector<double> starts = probe->starts;
    const bool removalFailed = probe->removalFailed;
    app->Shutdown();
    CoUninitialize();
    if (removalFailed)
        return 1;
    if (starts.size() < static_cast<size_t>(kWarmUpFrames) + 3)
    {
        std::fprintf(stderr, "bench_startup: too few frames ran\n");
        return 1;
    }
    std::vector<double> frameMs;
    for (size_t i = kWarmUpFrames + 1; i < starts.size(); ++i)
        frameMs.push_back((starts[i] - starts[i - 1]) * 1000.0);

    std::printf("start-up to first frame: %.1f ms\n", (starts[1] - begin) * 1000.0);
    std::printf("particle systems: %d of %u particles\n", particleSystems, kParticlesPerSystem);
    std::printf("sky: %s (star map painted in %.1f ms)\n", hideSky ? "off" : "on", probe->starMapMilliseconds);
    if (enemies >= 0)
        std::printf("enemies: %d (game time running)\n", enemies);
    std::printf("frames measured: %zu (after %d warm-up frames)\n", frameMs.size(), kWarmUpFrames);
    std::printf("CPU frame time median: %.2f ms\n", Percentile(frameMs, 0.5));
    std::printf("CPU frame time 99th percentile: %.2f ms\n", Percentile(frameMs, 0.99));
    return 0;
}
