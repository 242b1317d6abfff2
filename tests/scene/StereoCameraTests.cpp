// A camera set up for the (simulated) head-mounted display: stereo with the eye-texture size and
// the field of view of the headset's tangents, both eyes drawn into the session's swap textures
// from their own eye positions, the frame submitted and the mirror image on the back buffer.
#include "platform/math/XMath.h"
#include "scene/Camera.h"
#include "scene/GameObject.h"
#include "scene/GameObjectManager.h"
#include "scene/OculusHMDSession.h"

#include "core/Application.h"
#include "core/Configuration.h"
#include "graphics/BufferContainerManager.h"
#include "graphics/CubeGeometry.h"
#include "graphics/D3DClass.h"
#include "graphics/Material.h"
#include "graphics/RenderPass.h"
#include "graphics/RenderPassManager.h"
#include "graphics/Texture.h"
#include "platform/ovr/OVRLoader.h"
#include "platform/ovr/OVRSimulatedHeadset.h"

#include "ProjectedOutline.h"
#include "SceneTestEnvironment.h"
#include "tests/support/GpuReadback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

using namespace DirectX;

namespace
{
// The simulated headset's eye textures at density 1, and the application window of two of them.
constexpr int kEye = 96;
constexpr int kWindowWidth = 2 * kEye;
// atan(1.2) + atan(0.8): the headset's eye-0 up and down tangents.
constexpr float kHeadsetFovRadians = 1.5507990f;

// The cube's outline in pixels as one eye of the camera sees it.
std::vector<XMFLOAT2> EyeOutline(GameObject& cube, Camera& camera, int eye)
{
    return CubeOutline(cube.GetWorldMatrix() * camera.GetViewMatrix(eye) * camera.GetProjectionMatrix(), kEye);
}

class StereoCameraTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartSceneTestApplication(kWindowWidth, kEye));
        Configuration::SetFloat("Oculus.PixelDensity", 1.0f);
        OVRSimulatedHeadset::Enable();
        OculusHMDSession::InitializeRuntime();
        session = std::make_unique<OculusHMDSession>();
        ASSERT_TRUE(session->Connect());
    }
    void TearDown() override
    {
        session.reset();
        ovr_Shutdown();
        OVRSimulatedHeadset::Disable();
    }

    std::unique_ptr<OculusHMDSession> session;
};

TEST_F(StereoCameraTest, SetUpForDisplayTakesTheHeadsetsSizeAndFieldOfView)
{
    Camera camera(XMFLOAT3(0, 0, 0), 60.0f, 0.1f, 100.0f, XMFLOAT4(0, 0, 0, 1));
    EXPECT_FLOAT_EQ(camera.GetWidth(), float(kWindowWidth));
    Texture* ownTarget = camera.GetRenderTarget(0);
    camera.SetUpForDisplay(session.get());

    EXPECT_TRUE(camera.IsStereo());
    EXPECT_EQ(camera.GetDisplaySession(), session.get());
    EXPECT_TRUE(session->AreEyeTexturesMade());
    EXPECT_FLOAT_EQ(camera.GetWidth(), 96.0f);
    EXPECT_FLOAT_EQ(camera.GetHeight(), 96.0f);
    EXPECT_FLOAT_EQ(camera.GetAspect(), 1.0f);
    EXPECT_NEAR(camera.GetFieldOfViewRadians(), kHeadsetFovRadians, 1e-6f);
    EXPECT_NEAR(camera.GetFieldOfView(), kHeadsetFovRadians * 57.295776f, 1e-4f);
    EXPECT_NEAR(camera.GetFieldOfView(), 88.854233f, 1e-4f);
    // y scale cot(fov / 2); x scale the same at aspect 1.
    const XMMATRIX projection = camera.GetProjectionMatrix();
    EXPECT_NEAR(projection.r[1].v[1], 1.0202f, 1e-4f);
    EXPECT_NEAR(projection.r[0].v[0], 1.0202f, 1e-4f);
    for (int eye = 0; eye < 2; ++eye)
    {
        camera.SetEyeIndex(eye);
        EXPECT_EQ(camera.GetEyeIndex(), eye);
        EXPECT_FLOAT_EQ(camera.GetCurrentViewport().GetWidth(), 96.0f);
        EXPECT_FLOAT_EQ(camera.GetCurrentViewport().GetHeight(), 96.0f);
    }
    // The camera's own target follows its new size.
    ASSERT_NE(ownTarget, nullptr);
    EXPECT_EQ(ownTarget->GetDesc().Width, 96u);

    // The window's size no longer reaches a camera that renders for the headset.
    ResizeTestWindow(150, 80);
    EXPECT_FLOAT_EQ(camera.GetWidth(), 96.0f);
    EXPECT_FLOAT_EQ(camera.GetHeight(), 96.0f);
    ResizeTestWindow(kWindowWidth, kEye);
}

TEST_F(StereoCameraTest, EachEyeRendersIntoTheNextTextureOfItsSwapSet)
{
    Camera camera(XMFLOAT3(0, 0, 0), 60.0f, 0.1f, 100.0f, XMFLOAT4(0, 0, 0, 1));
    camera.SetUpForDisplay(session.get());
    for (int frame = 0; frame < 3; ++frame)
        for (int eye = 0; eye < 2; ++eye)
        {
            camera.SetEyeIndex(eye);
            camera.PreRender();
            EyeSwapTextureSet* record = session->GetEyeSwapTextureSet(eye);
            // The set starts at 0 and moves on before each drawing: 1, 0, 1.
            const int index = (frame + 1) % 2;
            EXPECT_EQ(record->swapSet->CurrentIndex, index) << "frame " << frame << " eye " << eye;
            EXPECT_EQ(camera.GetCurrentRenderTarget(), record->renderTargets[index]);
            EXPECT_EQ(camera.GetCurrentDepthTarget(), record->depthBuffer);
        }
    // A resize leaves the session's textures at the headset's size.
    camera.Resize(40, 30);
    EXPECT_EQ(camera.GetRenderTarget(0)->GetDesc().Width, 96u);
    EXPECT_EQ(camera.GetDepthTarget(1)->GetDesc().Height, 96u);
}

TEST(StereoCameraWithoutEyeTextures, EyesKeepTheirTargets)
{
    ASSERT_TRUE(StartSceneTestApplication(kWindowWidth, kEye));
    Configuration::SetFloat("Oculus.PixelDensity", 1.0f);
    OVRSimulatedHeadset::Settings settings;
    settings.failSwapTextureSets = true;
    OVRSimulatedHeadset::Enable(settings);
    OculusHMDSession::InitializeRuntime();
    {
        OculusHMDSession session;
        ASSERT_TRUE(session.Connect());
        Camera camera(XMFLOAT3(0, 0, 0), 60.0f, 0.1f, 100.0f, XMFLOAT4(0, 0, 0, 1));
        Texture* ownTarget = camera.GetRenderTarget(0);
        camera.SetUpForDisplay(&session);
        for (int eye = 0; eye < 2; ++eye)
        {
            camera.SetEyeIndex(eye);
            camera.PreRender();
        }
        EXPECT_EQ(camera.GetRenderTarget(0), ownTarget);
        EXPECT_EQ(camera.GetRenderTarget(1), nullptr);
    }
    ovr_Shutdown();
    OVRSimulatedHeadset::Disable();
}

TEST_F(StereoCameraTest, FrameRendersBothEyesSubmitsAndMirrors)
{
    D3DClass* d3d = Application::GetD3DClass();
    std::unique_ptr<RenderPassManager> ownScheduler;
    RenderPassManager* passes = SceneScheduler(ownScheduler);
    RenderPass* pass = CreateSceneCubePass(*passes, L"StereoCubePass");
    ASSERT_NE(pass, nullptr);
    ASSERT_TRUE(pass->AreShadersCreated());

    Camera* camera = new Camera(XMFLOAT3(0, 0, 0), 60.0f, 0.01f, 100.0f, XMFLOAT4(0, 0, 0, 1));
    GameObjectManager manager(nullptr);
    manager.SetMainCamera(camera);
    camera->SetUpForDisplay(session.get());
    ASSERT_NE(session->GetMirrorTexture(), nullptr);

    // A small cube 0.4 m ahead: near enough for the two eyes, 64 mm apart, to see it shifted.
    CubeGeometry cubeGeometry;
    Material material;
    GameObject* cube = manager.AddObject<GameObject>(Transformation(XMFLOAT3(0.0f, 0.0f, 0.4f), 0.08f), &material,
                                                     &cubeGeometry, BufferContainerManager::Instance()->Get(L"GOBuf"),
                                                     std::vector<std::wstring>{L"StereoCubePass"});
    pass->AddRenderable(cube);
    JoinPendingObjects(manager);

    // What the headset controller does each frame: tracking, then the eye offsets and rotation.
    session->UpdateTracking();
    const XMVECTOR body = XMQuaternionIdentity();
    session->UpdateEyePoses(body);
    camera->SetEyeOffsets(session->GetEyeOffset(0), session->GetEyeOffset(1));
    camera->SetRotationNormalized(session->GetHeadRotation(body));

    std::vector<Rgb> eyeImages[2];
    OutlineCoverage coverage[2];
    std::vector<XMFLOAT2> outlines[2];
    for (int eye = 0; eye < 2; ++eye)
    {
        camera->SetEyeIndex(eye);
        manager.PreRender();
        passes->ClearCameraTarget(camera);
        passes->UpdateMatrixBuffer(camera);
        pass->Render(*d3d, camera, RenderFlag::NoFlags);

        // Drawn into the eye's current swap texture.
        EyeSwapTextureSet* record = session->GetEyeSwapTextureSet(eye);
        Texture* target = camera->GetCurrentRenderTarget();
        ASSERT_EQ(target, record->renderTargets[record->swapSet->CurrentIndex]);
        eyeImages[eye] = ReadRgb(*d3d, *target->GetResource(), DXGI_FORMAT_R16G16B16A16_FLOAT);
        ASSERT_EQ(eyeImages[eye].size(), size_t(kEye * kEye));
        outlines[eye] = EyeOutline(*cube, *camera, eye);
        coverage[eye] = CompareWithOutline(eyeImages[eye], kEye, outlines[eye]);
        EXPECT_GT(coverage[eye].covered, 300) << "eye " << eye;
        EXPECT_EQ(coverage[eye].Wrong(), 0) << "eye " << eye;
        // The cube's -z face, facing the viewer, is blue.
        const Rgb centre = eyeImages[eye][(kEye / 2) * kEye + int(coverage[eye].centreX)];
        EXPECT_GT(centre.b, 0.9f) << "eye " << eye;
        EXPECT_LT(centre.r, 0.05f) << "eye " << eye;
    }
    // Each eye sees from its own position: the left eye (32 mm left) sees the cube farther right.
    XMFLOAT3 eyePosition[2];
    for (int eye = 0; eye < 2; ++eye)
    {
        const XMMATRIX inverseView = XMMatrixInverse(nullptr, camera->GetViewMatrix(eye));
        XMStoreFloat3(&eyePosition[eye], inverseView.r[3]);
    }
    EXPECT_NEAR(eyePosition[0].x, -0.032f, 1e-5f);
    EXPECT_NEAR(eyePosition[1].x, 0.032f, 1e-5f);
    EXPECT_GT(coverage[0].centreX, coverage[1].centreX + 6.0f);
    // Neither image fits the other eye's outline.
    EXPECT_GT(CompareWithOutline(eyeImages[0], kEye, outlines[1]).Wrong(), 50);
    EXPECT_GT(CompareWithOutline(eyeImages[1], kEye, outlines[0]).Wrong(), 50);

    // After the eyes: submit, which copies the mirror onto the back buffer.
    const int frames = OVRSimulatedHeadset::GetLastSubmittedFrame().frameCount;
    Texture* backBuffer = d3d->GetMainRenderTarget();
    session->Submit(d3d, backBuffer);
    const OVRSimulatedHeadset::SubmittedFrame frame = OVRSimulatedHeadset::GetLastSubmittedFrame();
    ASSERT_EQ(frame.frameCount, frames + 1);
    ASSERT_TRUE(frame.hadEyeFovLayer);
    EXPECT_EQ(frame.layer.Header.Type, ovrLayerType_EyeFov);
    EXPECT_EQ(frame.layer.SensorSampleTime, session->GetSensorSampleTime());
    for (int eye = 0; eye < 2; ++eye)
    {
        EXPECT_EQ(frame.layer.ColorTexture[eye], session->GetEyeSwapTextureSet(eye)->swapSet);
        EXPECT_EQ(frame.layer.Viewport[eye].Size.w, kEye);
        EXPECT_EQ(std::memcmp(&frame.layer.RenderPose[eye], &session->GetEyePose(eye), sizeof(ovrPosef)), 0);
        EXPECT_FLOAT_EQ(frame.layer.Fov[eye].UpTan, 1.2f);
    }

    // The mirror shows the left eye on its left half and the right eye on its right half.
    Texture* mirror = session->GetMirrorTexture();
    const DXGI_FORMAT mirrorFormat = mirror->GetDesc().Format;
    const std::vector<Rgb> mirrorImage = ReadRgb(*d3d, *mirror->GetResource(), mirrorFormat);
    ASSERT_EQ(mirrorImage.size(), size_t(kWindowWidth * kEye));
    int mismatched = 0;
    int coveredInMirror = 0;
    for (int y = 0; y < kEye; ++y)
        for (int x = 0; x < kWindowWidth; ++x)
        {
            const int eye = x < kEye ? 0 : 1;
            const Rgb& expected = eyeImages[eye][y * kEye + (x - eye * kEye)];
            const Rgb& shown = mirrorImage[y * kWindowWidth + x];
            coveredInMirror += shown.Covered();
            const float difference = std::fabs(shown.r - std::clamp(expected.r, 0.0f, 1.0f)) +
                                     std::fabs(shown.g - std::clamp(expected.g, 0.0f, 1.0f)) +
                                     std::fabs(shown.b - std::clamp(expected.b, 0.0f, 1.0f));
            mismatched += difference > 0.03f;
        }
    EXPECT_EQ(mismatched, 0);
    EXPECT_EQ(coveredInMirror, coverage[0].covered + coverage[1].covered);
    // The back buffer holds the mirror's picture.
    EXPECT_EQ(ReadTexels(*d3d, *backBuffer->GetResource()), ReadTexels(*d3d, *mirror->GetResource()));

    RemoveFromRenderableLists({cube});
    delete cube;
    delete camera;
}
}   // namespace
