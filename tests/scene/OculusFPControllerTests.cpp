// The head-mounted-display controller on the first-person camera: without a headset it only
// reports it; with the simulated headset it frames the window, fixes the rendering size, turns the
// head tracking into the camera's rotation and eye offsets, and submits both rendered eyes. Its
// recenter key binding leaves with it.
#include "scene/OculusFPController.h"

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/Debug.h"
#include "core/InputManager.h"
#include "core/Window.h"
#include "graphics/BufferContainerManager.h"
#include "graphics/CubeGeometry.h"
#include "graphics/D3DClass.h"
#include "graphics/Material.h"
#include "graphics/RenderPass.h"
#include "graphics/RenderPassManager.h"
#include "graphics/Texture.h"
#include "platform/ovr/OVRLoader.h"
#include "platform/ovr/OVRSimulatedHeadset.h"
#include "scene/FirstPersonCamera.h"
#include "scene/GameObject.h"
#include "scene/GameObjectManager.h"

#include "ProjectedOutline.h"
#include "SceneTestEnvironment.h"
#include "SceneTestSupport.h"
#include "tests/support/DeviceFixture.h"
#include "tests/support/GpuReadback.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

using namespace DirectX;

namespace
{
// The application window, and the simulated headset's eye textures at density 1.
constexpr int kControllerWindowWidth = 192;
constexpr int kWindowHeight = 96;
constexpr int kControllerEye = 96;

RECT WindowRect()
{
    RECT rect{};
    GetWindowRect(Application::GetWindow()->GetHandle(), &rect);
    return rect;
}

// Presses and releases V through the window's messages, as a keyboard would.
void PressAndReleaseV()
{
    HWND handle = Application::GetWindow()->GetHandle();
    SendMessageW(handle, WM_KEYDOWN, 'V', 1);
    SendMessageW(handle, WM_KEYUP, 'V', (1u << 30) | (1u << 31) | 1);
}

bool IsFiniteVector(const XMFLOAT4& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// The runtime started as the application does with "Oculus.Enable"; the headset as the test asks.
class OculusFPControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartSceneTestApplication(kControllerWindowWidth, kWindowHeight));
        Configuration::SetFloat("Oculus.PixelDensity", 1.0f);
        // The first-person camera's lens; the headset replaces the field of view.
        Configuration::SetFloat("Camera.FOV", 60.0f);
        Configuration::SetFloat("Camera.NearPlane", 0.01f);
        Configuration::SetFloat("Camera.FarPlane", 100.0f);
    }
    void StartRuntime(bool withHeadset, const OVRSimulatedHeadset::Settings& settings = {})
    {
        if (withHeadset)
            OVRSimulatedHeadset::Enable(settings);
        else
            OVRSimulatedHeadset::Disable();
        OculusHMDSession::InitializeRuntime();
    }
    void TearDown() override
    {
        camera.reset();
        ovr_Shutdown();
        OVRSimulatedHeadset::Disable();
    }

    OculusFPController* AddController()
    {
        camera = std::make_unique<FirstPersonCamera>(XMFLOAT3(0, 0, 0));
        return camera->AddComponent<OculusFPController>();
    }

    std::unique_ptr<FirstPersonCamera> camera;
};

TEST_F(OculusFPControllerTest, WithoutHeadsetTheGameStaysOnTheWindow)
{
    LogCapture log("hmd_controller_no_headset");
    StartRuntime(false);
    const RECT before = WindowRect();
    const XMINT2 resolution = Application::GetWindow()->GetResolution();
    const int errors = Debug::GetErrorCount();

    OculusFPController* controller = AddController();
    EXPECT_EQ(controller->GetControlledCamera(), camera.get());
    EXPECT_FALSE(controller->GetSession().IsConnected());
    EXPECT_FALSE(camera->IsStereo());
    EXPECT_EQ(camera->GetDisplaySession(), nullptr);
    EXPECT_FLOAT_EQ(camera->GetWidth(), float(kControllerWindowWidth));
    const RECT after = WindowRect();
    EXPECT_EQ(std::memcmp(&before, &after, sizeof(RECT)), 0);
    EXPECT_EQ(Application::GetWindow()->GetMode(), 0);

    // The frame's calls change nothing.
    const XMFLOAT4 rotation = camera->GetRotation();
    camera->Start();
    camera->NotifyPreRender();
    camera->Update();
    camera->NotifyPostRender(Application::GetD3DClass());
    EXPECT_TRUE(SameRotation(camera->GetRotation(), rotation, 0.0f));

    // The window still follows size changes with its resolution.
    ResizeTestWindow(150, 80);
    EXPECT_EQ(Application::GetWindow()->GetResolutionWidth(), 150);
    EXPECT_FLOAT_EQ(camera->GetWidth(), 150.0f);
    ResizeTestWindow(resolution.x, resolution.y);

    // V still asks for a recentre.
    PressAndReleaseV();
    EXPECT_EQ(Debug::GetErrorCount(), errors);
    const std::string console = log.Read("console");
    EXPECT_EQ(CountOccurrences(console, "No Rift detected."), 1u) << console;
    EXPECT_EQ(CountOccurrences(console, "Window was scaled down"), 0u) << console;
    EXPECT_EQ(CountOccurrences(console, "Recenter Pose"), 1u) << console;
}

TEST_F(OculusFPControllerTest, WithHeadsetTheWindowIsFramedAndTheResolutionFixed)
{
    LogCapture log("hmd_controller_window");
    StartRuntime(true);
    Window* window = Application::GetWindow();
    ASSERT_EQ(window->GetResolution().x, kControllerWindowWidth);

    OculusFPController* controller = AddController();
    ASSERT_TRUE(controller->GetSession().IsConnected());
    EXPECT_EQ(OculusHMDSession::GetOpenSessionCount(), 1);

    // At (30, 60), half the resolution's width and height, windowed with a frame.
    const RECT rect = WindowRect();
    EXPECT_EQ(rect.left, 30);
    EXPECT_EQ(rect.top, 60);
    EXPECT_EQ(rect.right - rect.left, kControllerWindowWidth / 2);
    EXPECT_EQ(rect.bottom - rect.top, kWindowHeight / 2);
    EXPECT_EQ(window->GetMode(), 0);
    const LONG style = GetWindowLongW(window->GetHandle(), GWL_STYLE);
    EXPECT_EQ(static_cast<DWORD>(style) & WS_OVERLAPPEDWINDOW, static_cast<DWORD>(WS_OVERLAPPEDWINDOW));

    // The camera renders for the headset, at the profile's eye height.
    EXPECT_TRUE(camera->IsStereo());
    EXPECT_EQ(camera->GetDisplaySession(), &controller->GetSession());
    EXPECT_TRUE(controller->GetSession().AreEyeTexturesMade());
    EXPECT_FLOAT_EQ(camera->GetWidth(), float(kControllerEye));
    EXPECT_FLOAT_EQ(camera->GetHeight(), float(kControllerEye));
    EXPECT_FLOAT_EQ(camera->GetEyeHeight(), OVRSimulatedHeadset::kProfileEyeHeightMetres);

    // Later size changes reach neither the resolution, the back buffer nor the camera.
    D3DClass* d3d = Application::GetD3DClass();
    const UINT backBufferWidth = d3d->GetMainRenderTarget()->GetDesc().Width;
    ResizeTestWindow(150, 80);
    SendMessageW(window->GetHandle(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(150, 80));
    EXPECT_EQ(window->GetResolution().x, kControllerWindowWidth);
    EXPECT_EQ(window->GetResolution().y, kWindowHeight);
    EXPECT_EQ(d3d->GetMainRenderTarget()->GetDesc().Width, backBufferWidth);
    EXPECT_FLOAT_EQ(camera->GetWidth(), float(kControllerEye));
    EXPECT_FLOAT_EQ(camera->GetHeight(), float(kControllerEye));

    const std::string console = log.Read("console");
    EXPECT_EQ(CountOccurrences(console, "Window was scaled down to use Oculus as Output. Resolution won't be changed anymore."),
              1u)
        << console;

    // The end of the run disconnects.
    camera->End();
    EXPECT_FALSE(controller->GetSession().IsConnected());
    EXPECT_EQ(OculusHMDSession::GetOpenSessionCount(), 0);
}

TEST_F(OculusFPControllerTest, EachEyeIsRenderedFromTheTrackedHeadAndSubmitted)
{
    // The head turned a quarter turn to its left (about +y in the runtime's right-handed frame):
    // it looks along the runtime's -x, which is the game's -x as well.
    OVRSimulatedHeadset::Settings settings;
    settings.headPose.Orientation = {0.0f, 0.70710678f, 0.0f, 0.70710678f};
    StartRuntime(true, settings);
    D3DClass* d3d = Application::GetD3DClass();
    std::unique_ptr<RenderPassManager> ownScheduler;
    RenderPassManager* passes = SceneScheduler(ownScheduler);
    RenderPass* pass = CreateSceneCubePass(*passes, L"ControllerCubePass");
    ASSERT_NE(pass, nullptr);

    OculusFPController* controller = AddController();
    OculusHMDSession& session = controller->GetSession();
    ASSERT_TRUE(session.AreEyeTexturesMade());
    camera->Start();
    EXPECT_EQ(OVRSimulatedHeadset::GetRecenterCount(), 1);

    GameObjectManager manager(nullptr);
    CubeGeometry cubeGeometry;
    Material material;
    // A small cube 0.4 m ahead of the turned head.
    GameObject* cube = manager.AddObject<GameObject>(Transformation(XMFLOAT3(-0.4f, 0.0f, 0.0f), 0.08f), &material,
                                                     &cubeGeometry, BufferContainerManager::Instance()->Get(L"GOBuf"),
                                                     std::vector<std::wstring>{L"ControllerCubePass"});
    pass->AddRenderable(cube);
    JoinPendingObjects(manager);

    // The frame as the main loop runs it: tracking, update, both eyes, submission.
    camera->NotifyPreRender();
    EXPECT_GT(session.GetSensorSampleTime(), 0.0);
    camera->Update();
    XMFLOAT3 forward;
    XMStoreFloat3(&forward, XMVector3Rotate(XMVectorSet(0, 0, 1, 0), XMLoadFloat4(&camera->GetRotation())));
    EXPECT_TRUE(Float3Near(forward, XMFLOAT3(-1, 0, 0), 1e-5f));

    std::vector<Rgb> eyeImages[2];
    for (int eye = 0; eye < 2; ++eye)
    {
        camera->SetEyeIndex(eye);
        camera->PreRender();
        passes->ClearCameraTarget(camera.get());
        passes->UpdateMatrixBuffer(camera.get());
        pass->Render(*d3d, camera.get(), RenderFlag::NoFlags);
        EyeSwapTextureSet* record = session.GetEyeSwapTextureSet(eye);
        ASSERT_EQ(camera->GetCurrentRenderTarget(), record->renderTargets[record->swapSet->CurrentIndex]);
        eyeImages[eye] =
            ReadRgb(*d3d, *camera->GetCurrentRenderTarget()->GetResource(), DXGI_FORMAT_R16G16B16A16_FLOAT);
        const OutlineCoverage coverage = CompareWithOutline(
            eyeImages[eye], kControllerEye,
            CubeOutline(cube->GetWorldMatrix() * camera->GetViewMatrix(eye) * camera->GetProjectionMatrix(),
                        kControllerEye));
        EXPECT_GT(coverage.covered, 300) << "eye " << eye;
        EXPECT_EQ(coverage.Wrong(), 0) << "eye " << eye;
    }
    // The eyes sit 32 mm to either side of the turned head: its right is the game's +z.
    for (int eye = 0; eye < 2; ++eye)
    {
        const XMMATRIX inverseView = XMMatrixInverse(nullptr, camera->GetViewMatrix(eye));
        XMFLOAT3 position;
        XMStoreFloat3(&position, inverseView.r[3]);
        EXPECT_TRUE(Float3Near(position, XMFLOAT3(0, 0, eye == 0 ? -0.032f : 0.032f), 1e-5f)) << "eye " << eye;
    }

    const int frames = OVRSimulatedHeadset::GetLastSubmittedFrame().frameCount;
    camera->NotifyPostRender(d3d);
    const OVRSimulatedHeadset::SubmittedFrame frame = OVRSimulatedHeadset::GetLastSubmittedFrame();
    ASSERT_EQ(frame.frameCount, frames + 1);
    ASSERT_TRUE(frame.hadEyeFovLayer);
    EXPECT_EQ(frame.layer.SensorSampleTime, session.GetSensorSampleTime());
    for (int eye = 0; eye < 2; ++eye)
    {
        EXPECT_EQ(frame.layer.ColorTexture[eye], session.GetEyeSwapTextureSet(eye)->swapSet) << "eye " << eye;
        EXPECT_EQ(std::memcmp(&frame.layer.RenderPose[eye], &session.GetEyePose(eye), sizeof(ovrPosef)), 0);
    }
    // The window shows the mirror: the back buffer holds its picture, with both eyes' cubes.
    Texture* mirror = session.GetMirrorTexture();
    ASSERT_NE(mirror, nullptr);
    const std::vector<uint32_t> shown = ReadTexels(*d3d, *d3d->GetMainRenderTarget()->GetResource());
    EXPECT_EQ(shown, ReadTexels(*d3d, *mirror->GetResource()));
    const std::vector<Rgb> mirrorImage = ReadRgb(*d3d, *mirror->GetResource(), mirror->GetDesc().Format);
    int coveredLeft = 0;
    int coveredRight = 0;
    for (int y = 0; y < kWindowHeight; ++y)
        for (int x = 0; x < kControllerWindowWidth; ++x)
            (x < kControllerWindowWidth / 2 ? coveredLeft : coveredRight) +=
                mirrorImage[y * kControllerWindowWidth + x].Covered();
    EXPECT_GT(coveredLeft, 300);
    EXPECT_GT(coveredRight, 300);

    RemoveFromRenderableLists({cube});
    delete cube;
}

TEST_F(OculusFPControllerTest, AHeadsetWithItsDisplayOffLeavesTheCameraFinite)
{
    OVRSimulatedHeadset::Settings settings;
    settings.displayEnabled = false;
    StartRuntime(true, settings);
    const RECT before = WindowRect();

    OculusFPController* controller = AddController();
    OculusHMDSession& session = controller->GetSession();
    EXPECT_NE(session.GetSession(), nullptr);
    EXPECT_EQ(OculusHMDSession::GetOpenSessionCount(), 0);
    EXPECT_FALSE(camera->IsStereo());
    EXPECT_FALSE(session.AreEyeTexturesMade());
    const RECT after = WindowRect();
    EXPECT_EQ(std::memcmp(&before, &after, sizeof(RECT)), 0);

    // Start and Update still do their session work; nothing is sampled or submitted.
    camera->SetBodyOrientation(XMQuaternionRotationAxis(XMVectorSet(0, 1, 0, 0), 0.5f));
    camera->Start();
    EXPECT_EQ(OVRSimulatedHeadset::GetRecenterCount(), 1);
    const int frames = OVRSimulatedHeadset::GetLastSubmittedFrame().frameCount;
    camera->NotifyPreRender();
    camera->Update();
    camera->NotifyPostRender(Application::GetD3DClass());
    EXPECT_EQ(session.GetSensorSampleTime(), 0.0);
    EXPECT_EQ(OVRSimulatedHeadset::GetLastSubmittedFrame().frameCount, frames);
    // Without a sampled pose the head adds no turn: the camera looks along the body.
    EXPECT_TRUE(IsFiniteVector(camera->GetRotation()));
    EXPECT_TRUE(SameRotation(camera->GetRotation(), AxisAngle(0, 1, 0, 0.5f), 1e-5f));
}

TEST_F(OculusFPControllerTest, RecenterRenormalisesTheBodyAndMovesTheOrigin)
{
    LogCapture log("hmd_controller_recenter");
    StartRuntime(true);
    AddController();
    camera->SetBodyOrientation(XMQuaternionRotationAxis(XMVectorSet(0, 1, 0, 0), 0.8f));
    PressAndReleaseV();
    EXPECT_EQ(OVRSimulatedHeadset::GetRecenterCount(), 1);
    const XMFLOAT4 body = camera->GetBodyOrientation();
    EXPECT_NEAR(body.x * body.x + body.y * body.y + body.z * body.z + body.w * body.w, 1.0f, 1e-6f);
    EXPECT_TRUE(SameRotation(body, AxisAngle(0, 1, 0, 0.8f), 1e-6f));
    EXPECT_EQ(CountOccurrences(log.Read("console"), "Recenter Pose"), 1u);
}

TEST_F(OculusFPControllerTest, ReleasingVAfterTheControllerIsGoneIsHarmless)
{
    LogCapture log("hmd_controller_gone");
    StartRuntime(true);
    AddController();
    PressAndReleaseV();
    EXPECT_EQ(OVRSimulatedHeadset::GetRecenterCount(), 1);

    // The camera goes, and its controller with it.
    camera->End();
    camera.reset();
    PressAndReleaseV();
    PressAndReleaseV();
    EXPECT_EQ(OVRSimulatedHeadset::GetRecenterCount(), 1);
    EXPECT_EQ(CountOccurrences(log.Read("console"), "Recenter Pose"), 1u);

    // A controller removed from a living camera leaves no binding behind either.
    StartRuntime(false);
    OculusFPController* controller = AddController();
    camera->RemoveComponent(controller);
    PressAndReleaseV();
    EXPECT_EQ(CountOccurrences(log.Read("console"), "Recenter Pose"), 1u);
}
}   // namespace
