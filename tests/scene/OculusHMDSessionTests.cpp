// OculusHMDSession: connecting with and without a headset, the open-session count, the eye
// textures and mirror it makes (names, sizes, failures), tracking turned into the game's frame,
// and the runtime shutdown that finds a session still open.
#include "scene/OculusHMDSession.h"

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/Debug.h"
#include "graphics/D3DClass.h"
#include "graphics/Texture.h"
#include "graphics/TextureManager.h"
#include "platform/ovr/OVRLoader.h"
#include "platform/ovr/OVRSimulatedHeadset.h"

#include "SceneTestEnvironment.h"
#include "SceneTestSupport.h"
#include "tests/support/DeviceFixture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace DirectX;

namespace
{
// Sine and cosine of 15 degrees, the half-angle of a 30-degree turn, so {0, kSin15, 0, kCos15} is
// 30 degrees about y.
constexpr float kSin15 = 0.25881904f;
constexpr float kCos15 = 0.96592583f;

// The simulated headset switched on and the runtime started, as the application does with
// "Oculus.Enable"; undone afterwards so that each test starts without a headset.
class SimulatedSession : public ::testing::Test
{
protected:
    void SetUp() override { Start(OVRSimulatedHeadset::Settings(), 1.0f); }
    // The application starts first, then the pixel density is set, and the headset is enabled
    // before the runtime starts so that the runtime finds it.
    void Start(const OVRSimulatedHeadset::Settings& settings, float pixelDensity)
    {
        ASSERT_TRUE(StartSceneTestApplication(192, 96));
        Configuration::SetFloat("Oculus.PixelDensity", pixelDensity);
        OVRSimulatedHeadset::Enable(settings);
        OculusHMDSession::InitializeRuntime();
    }
    // Stops the runtime and switches the simulated headset off, so each test starts without a
    // headset.
    void TearDown() override
    {
        ovr_Shutdown();
        OVRSimulatedHeadset::Disable();
    }
};

// Without a headset, Connect fails and nothing is counted. The remaining calls are made to show
// that they add no error or warning: no textures are made and the eye height keeps its default of
// 177.85. Recenter still logs "Recenter Pose".
TEST(OculusHMDSessionWithoutHeadset, ReportsNoneAndCountsNothing)
{
    LogCapture log("hmd_no_headset");
    ASSERT_TRUE(StartSceneTestApplication(192, 96));
    OVRSimulatedHeadset::Disable();
    OculusHMDSession::InitializeRuntime();
    const int errors = Debug::GetErrorCount();
    const int warnings = Debug::GetWarningCount();
    {
        OculusHMDSession session;
        EXPECT_FALSE(session.Connect());
        EXPECT_FALSE(session.IsConnected());
        EXPECT_EQ(session.GetSession(), nullptr);
        EXPECT_EQ(OculusHMDSession::GetOpenSessionCount(), 0);
        EXPECT_FALSE(OculusHMDSession::IsAnyOpen());
        // Nothing else of it runs: no textures, no submission, the default eye height.
        session.Submit(Application::GetD3DClass(), Application::GetD3DClass()->GetMainRenderTarget());
        EXPECT_FALSE(session.AreEyeTexturesMade());
        EXPECT_EQ(session.GetEyeSwapTextureSet(0), nullptr);
        EXPECT_FLOAT_EQ(session.GetEyeHeight(), 177.85f);
        session.Recenter();
    }
    EXPECT_EQ(OculusHMDSession::GetOpenSessionCount(), 0);
    EXPECT_EQ(Debug::GetErrorCount(), errors);
    EXPECT_EQ(Debug::GetWarningCount(), warnings);
    const std::string console = log.Read("console");
    EXPECT_EQ(CountOccurrences(console, "No Rift detected."), 1u) << console;
    EXPECT_EQ(CountOccurrences(console, "Recenter Pose"), 1u) << console;
    // The closing complaint about sessions left open must not appear, because none was ever
    // opened.
    EXPECT_EQ(log.Read("errors").find("Not all Rift"), std::string::npos);
}

TEST_F(SimulatedSession, HeadsetWithoutDisplayIsNotCounted)
{
    LogCapture log("hmd_display_off");
    OVRSimulatedHeadset::Settings settings;
    settings.displayEnabled = false;
    // Re-enables the headset with its display off, replacing the settings that SetUp gave the
    // running runtime.
    OVRSimulatedHeadset::Enable(settings);
    {
        OculusHMDSession session;
        EXPECT_FALSE(session.Connect());
        // The runtime session exists but the session is not open.
        EXPECT_NE(session.GetSession(), nullptr);
        EXPECT_EQ(OculusHMDSession::GetOpenSessionCount(), 0);
        EXPECT_EQ(OVRSimulatedHeadset::GetLiveSessionCount(), 1);
    }
    // Releasing it destroys the runtime session it kept.
    EXPECT_EQ(OVRSimulatedHeadset::GetLiveSessionCount(), 0);
    EXPECT_EQ(OculusHMDSession::GetOpenSessionCount(), 0);
    EXPECT_EQ(CountOccurrences(log.Read("console"), "Rift detected, display not enabled."), 1u);
}

// One session is counted once, however often it connects, and each Disconnect lowers the count
// only for a session that is open.
TEST_F(SimulatedSession, ConnectCountsAndDisconnectReleases)
{
    OculusHMDSession first;
    ASSERT_TRUE(first.Connect());
    EXPECT_TRUE(first.IsConnected());
    EXPECT_EQ(OculusHMDSession::GetOpenSessionCount(), 1);
    EXPECT_TRUE(OculusHMDSession::IsAnyOpen());
    EXPECT_EQ(first.GetProductName(), L"Simulated Headset");
    EXPECT_FLOAT_EQ(first.GetPixelDensity(), 1.0f);
    for (int eye = 0; eye < 2; ++eye)
    {
        // At pixel density 1 the simulated headset asks for 96 x 96 texels per eye.
        EXPECT_EQ(first.GetEyeTextureSize(eye).w, 96) << "eye " << eye;
        EXPECT_EQ(first.GetEyeTextureSize(eye).h, 96) << "eye " << eye;
    }
    EXPECT_NEAR(first.GetVerticalFieldOfView(), 1.5507990f, 1e-6f);
    // With a headset the eye height comes from the profile, 1.65, and not from the 177.85 default.
    EXPECT_FLOAT_EQ(first.GetEyeHeight(), 1.65f);
    // Connecting an open session again opens nothing more.
    EXPECT_TRUE(first.Connect());
    EXPECT_EQ(OculusHMDSession::GetOpenSessionCount(), 1);

    OculusHMDSession second;
    ASSERT_TRUE(second.Connect());
    EXPECT_EQ(OculusHMDSession::GetOpenSessionCount(), 2);

    // Each session lowers the count for itself once, however often it is disconnected.
    first.Disconnect();
    EXPECT_EQ(OculusHMDSession::GetOpenSessionCount(), 1);
    EXPECT_EQ(first.GetSession(), nullptr);
    // A second Disconnect of the same session leaves the count at 1, which belongs to the second
    // session.
    first.Disconnect();
    EXPECT_EQ(OculusHMDSession::GetOpenSessionCount(), 1);
    EXPECT_TRUE(second.IsConnected());
    second.Disconnect();
    EXPECT_EQ(OculusHMDSession::GetOpenSessionCount(), 0);
    EXPECT_EQ(OVRSimulatedHeadset::GetLiveSessionCount(), 0);

    // A reconnect opens it again.
    first.Reconnect();
    EXPECT_EQ(OculusHMDSession::GetOpenSessionCount(), 1);
    first.Disconnect();
}

// Eye textures are named after the global swap-set count plus the eye index. For example, if the
// count is 4 before creation, eye 0 gets OculusRenderTexture0_4, OculusRenderTexture1_4 and
// OculusDepthBuffer_4, and eye 1 gets the suffix _5.
TEST_F(SimulatedSession, EyeTexturesAreNamedSizedAndMadeOnce)
{
    LogCapture log("hmd_eye_textures");
    D3DClass* d3d = Application::GetD3DClass();
    OculusHMDSession session;
    ASSERT_TRUE(session.Connect());
    const int errors = Debug::GetErrorCount();
    // Read after Connect and before CreateEyeTextures, because the names are built from the value
    // at creation.
    const int first = OculusHMDSession::GetSwapSetCount();
    session.CreateEyeTextures(d3d);
    EXPECT_EQ(Debug::GetErrorCount(), errors) << log.Read("errors");
    EXPECT_TRUE(session.AreEyeTexturesMade());
    EXPECT_EQ(OculusHMDSession::GetSwapSetCount(), first + 2);

    for (int eye = 0; eye < 2; ++eye)
    {
        const std::wstring n = std::to_wstring(first + eye);
        EyeSwapTextureSet* record = session.GetEyeSwapTextureSet(eye);
        ASSERT_NE(record, nullptr);
        ASSERT_NE(record->swapSet, nullptr);
        EXPECT_EQ(record->session, session.GetSession());
        // One render target per texture of the runtime's swap set, indexed the same way as
        // Textures[i].
        ASSERT_EQ(record->renderTargets.size(), 2u);
        for (int i = 0; i < 2; ++i)
        {
            Texture* target = record->renderTargets[i];
            ASSERT_NE(target, nullptr);
            EXPECT_EQ(target->name, L"OculusRenderTexture" + std::to_wstring(i) + L"_" + n);
            EXPECT_EQ(TextureManager::Instance()->Get(target->name), target);
            EXPECT_EQ(target->GetDesc().Width, 96u);
            EXPECT_EQ(target->GetDesc().Format, DXGI_FORMAT_R16G16B16A16_FLOAT);
            EXPECT_FLOAT_EQ(target->GetViewport().Width, 96.0f);
            ASSERT_NE(target->GetRenderTargetView(), nullptr);
            EXPECT_NE(*target->GetRenderTargetView(), nullptr);
            ASSERT_NE(target->GetShaderResourceView(), nullptr);
            EXPECT_NE(*target->GetShaderResourceView(), nullptr);
            // The record wraps the runtime's own texture.
            EXPECT_EQ(*target->GetResource(),
                      reinterpret_cast<ovrD3D11Texture*>(&record->swapSet->Textures[i])->D3D11.pTexture);
        }
        ASSERT_NE(record->depthBuffer, nullptr);
        EXPECT_EQ(record->depthBuffer->name, L"OculusDepthBuffer_" + n);
        // The depth buffer is created typeless, while its depth-stencil view is checked
        // separately.
        EXPECT_EQ(record->depthBuffer->GetDesc().Format, DXGI_FORMAT_R32_TYPELESS);
        EXPECT_EQ(record->depthBuffer->GetDesc().Height, 96u);
        ASSERT_NE(record->depthBuffer->GetDepthStencilView(), nullptr);
        EXPECT_NE(*record->depthBuffer->GetDepthStencilView(), nullptr);
        EXPECT_EQ(session.GetEyeViewport(eye).Size.w, 96);
        EXPECT_EQ(session.GetEyeViewport(eye).Pos.x, 0);
    }

    // The mirror has the back buffer's size and format.
    Texture* mirror = session.GetMirrorTexture();
    ASSERT_NE(mirror, nullptr);
    EXPECT_EQ(mirror->name, L"OculusMirrorTexture");
    EXPECT_EQ(TextureManager::Instance()->Get(L"OculusMirrorTexture"), mirror);
    EXPECT_EQ(mirror->GetDesc().Width, d3d->GetMainRenderTarget()->GetDesc().Width);
    // The window is 192 x 96, so the mirror is 96 high and as wide as the back buffer.
    EXPECT_EQ(mirror->GetDesc().Height, 96u);
    EXPECT_EQ(mirror->GetDesc().Format, d3d->GetMainRenderTarget()->GetDesc().Format);

    // A second call makes nothing.
    EyeSwapTextureSet* before = session.GetEyeSwapTextureSet(0);
    session.CreateEyeTextures(d3d);
    EXPECT_EQ(OculusHMDSession::GetSwapSetCount(), first + 2);
    // The same record pointer comes back, so the first set was neither replaced nor duplicated.
    EXPECT_EQ(session.GetEyeSwapTextureSet(0), before);

    // Disconnecting frees the mirror's name for a later connection.
    session.Disconnect();
    EXPECT_EQ(session.GetMirrorTexture(), nullptr);
    EXPECT_EQ(session.GetEyeSwapTextureSet(1), nullptr);
    EXPECT_FALSE(session.AreEyeTexturesMade());
    // After Disconnect the mirror name can be registered again, and the TextureManager maps it to
    // the new mirror.
    ASSERT_TRUE(session.Connect());
    session.CreateEyeTextures(d3d);
    ASSERT_NE(session.GetMirrorTexture(), nullptr);
    EXPECT_EQ(TextureManager::Instance()->Get(L"OculusMirrorTexture"), session.GetMirrorTexture());
}

// Even after tracking has been sampled, Submit sends nothing while no eye textures have been made.
TEST_F(SimulatedSession, SubmitBeforeTheEyeTexturesDoesNothing)
{
    OculusHMDSession session;
    ASSERT_TRUE(session.Connect());
    const int frames = OVRSimulatedHeadset::GetLastSubmittedFrame().frameCount;
    session.UpdateTracking();
    session.Submit(Application::GetD3DClass(), Application::GetD3DClass()->GetMainRenderTarget());
    EXPECT_EQ(OVRSimulatedHeadset::GetLastSubmittedFrame().frameCount, frames);
}

// One failure scenario: the pixel density and the simulated failures, with how many errors and
// warnings CreateEyeTextures should add.
struct TextureFailureCase
{
    const char* name;
    float pixelDensity;
    bool failSwapSets;
    bool failMirror;
    int errorsAdded;     // level-2 lines
    int warningsAdded;   // level-1 and level-2 lines
};

class EyeTextureFailures : public SimulatedSession, public ::testing::WithParamInterface<TextureFailureCase>
{
protected:
    // Left empty so that the test body calls Start with the case's settings; the base SetUp would
    // otherwise start the runtime with the default headset first.
    void SetUp() override {}
};

TEST_P(EyeTextureFailures, AreLoggedAndLeaveThatPartOut)
{
    const TextureFailureCase& c = GetParam();
    LogCapture log(std::string("hmd_failure_") + c.name);
    OVRSimulatedHeadset::Settings settings;
    settings.failSwapTextureSets = c.failSwapSets;
    settings.failMirrorTexture = c.failMirror;
    Start(settings, c.pixelDensity);

    OculusHMDSession session;
    ASSERT_TRUE(session.Connect());
    const int errors = Debug::GetErrorCount();
    const int warnings = Debug::GetWarningCount();
    const int sets = OculusHMDSession::GetSwapSetCount();
    session.CreateEyeTextures(Application::GetD3DClass());
    EXPECT_EQ(Debug::GetErrorCount() - errors, c.errorsAdded);
    EXPECT_EQ(Debug::GetWarningCount() - warnings, c.warningsAdded);
    // The flag is set even when every part failed, so it records that creation was attempted, not
    // that it succeeded.
    EXPECT_TRUE(session.AreEyeTexturesMade());

    // Each failed eye logs both "Failed to create eye texture." and "Failed to create texture.",
    // which gives 2 + 2 = 4 errors for two eyes. The mirror failure adds one warning line and no
    // error, so "both" adds 4 errors and 5 warnings.
    const bool eyesFail = c.failSwapSets || c.pixelDensity == 0.0f;
    const std::string errorLog = log.Read("errors");
    EXPECT_EQ(CountOccurrences(errorLog, "Failed to create eye texture."), eyesFail ? 2u : 0u) << errorLog;
    EXPECT_EQ(CountOccurrences(errorLog, "Failed to create texture."), eyesFail ? 2u : 0u) << errorLog;
    EXPECT_EQ(CountOccurrences(errorLog, "Failed to create mirror texture."), c.failMirror ? 1u : 0u) << errorLog;
    for (int eye = 0; eye < 2; ++eye)
    {
        EyeSwapTextureSet* record = session.GetEyeSwapTextureSet(eye);
        ASSERT_NE(record, nullptr);
        // The record of each eye exists even on failure; only its swap set, render targets and
        // depth buffer stay empty.
        EXPECT_EQ(record->swapSet == nullptr, eyesFail);
        EXPECT_EQ(record->renderTargets.empty(), eyesFail);
        EXPECT_EQ(record->depthBuffer == nullptr, eyesFail);
    }
    // The global swap-set count rises only for the sets that were actually created.
    EXPECT_EQ(OculusHMDSession::GetSwapSetCount(), sets + (eyesFail ? 0 : 2));
    EXPECT_EQ(session.GetMirrorTexture() == nullptr, c.failMirror);

    // Submitting still works with whatever was made.
    const int frames = OVRSimulatedHeadset::GetLastSubmittedFrame().frameCount;
    session.Submit(Application::GetD3DClass(), Application::GetD3DClass()->GetMainRenderTarget());
    // Unlike a session that never attempted its textures, a session whose creation failed still
    // submits one frame.
    EXPECT_EQ(OVRSimulatedHeadset::GetLastSubmittedFrame().frameCount, frames + 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, EyeTextureFailures,
                         ::testing::Values(
                             // Without "Oculus.PixelDensity" the density 0 asks for empty textures.
                             TextureFailureCase{"density0", 0.0f, false, false, 4, 4},
                             TextureFailureCase{"swapsets", 1.0f, true, false, 4, 4},
                             TextureFailureCase{"mirror", 1.0f, false, true, 0, 1},
                             TextureFailureCase{"both", 1.0f, true, true, 4, 5}),
                         [](const ::testing::TestParamInfo<TextureFailureCase>& info) { return info.param.name; });

TEST_F(SimulatedSession, EyeOffsetsAndHeadRotationEnterTheGamesFrame)
{
    OculusHMDSession session;
    ASSERT_TRUE(session.Connect());
    // The head turned 30 degrees about +y in the runtime's right-handed frame, at (0.1, 1.6, 0.2).
    OVRSimulatedHeadset::SetHeadPose(ovrPosef{{0.0f, kSin15, 0.0f, kCos15}, {0.1f, 1.6f, 0.2f}});
    session.UpdateTracking();
    EXPECT_GT(session.GetSensorSampleTime(), 0.0);
    // The head pose sampled by the simulated runtime is stamped later than the sensor sample time.
    EXPECT_GT(session.GetTrackingState().HeadPose.TimeInSeconds, session.GetSensorSampleTime());
    EXPECT_TRUE(session.IsPositionTrackingConnected());
    EXPECT_TRUE(session.IsPositionTracked());
    EXPECT_TRUE(session.IsCameraPoseTracked());
    EXPECT_FLOAT_EQ(session.GetHeadPose().Position.y, 1.6f);

    // The body turned 90 degrees about y: (x, y, z) becomes (z, y, -x).
    const XMVECTOR body = XMQuaternionRotationAxis(XMVectorSet(0, 1, 0, 0), XM_PIDIV2);
    // Turns the eye offsets into the game's frame using the body rotation.
    session.UpdateEyePoses(body);
    // Eye positions in the runtime's frame: (0.1 -+ 0.0277128, 1.6, 0.2 +- 0.016); z negated, then
    // turned with the body.
    EXPECT_TRUE(Float3Near(session.GetEyeOffset(0), XMFLOAT3(-0.216f, 1.6f, -0.0722872f), 1e-5f));
    EXPECT_TRUE(Float3Near(session.GetEyeOffset(1), XMFLOAT3(-0.184f, 1.6f, -0.1277128f), 1e-5f));
    // The eye pose stays in the runtime's frame: eye 1's z is 0.184, not its negation.
    EXPECT_NEAR(session.GetEyePose(1).Position.z, 0.184f, 1e-6f);

    // Mirrored into the left-handed frame the head turns -30 degrees; with the body's 90 the
    // camera turns 60 degrees about y.
    XMFLOAT4 rotation;
    XMStoreFloat4(&rotation, session.GetHeadRotation(body));
    // (0, 0.5, 0, 0.8660254) is 60 degrees about y, because sin 30 = 0.5 and cos 30 = 0.8660254.
    EXPECT_TRUE(SameRotation(rotation, XMFLOAT4(0.0f, 0.5f, 0.0f, 0.8660254f), 1e-5f));
}

TEST_F(SimulatedSession, LevelHeadGivesTheBodyOrientation)
{
    OculusHMDSession session;
    ASSERT_TRUE(session.Connect());
    // Before any pose arrives the rotation is the body's.
    const XMVECTOR body = XMVectorSet(0.0f, 0.6f, 0.0f, 0.8f);
    XMFLOAT4 rotation;
    XMStoreFloat4(&rotation, session.GetHeadRotation(body));
    // (0, 0.6, 0, 0.8) already has length 1, so it must come back unchanged.
    EXPECT_TRUE(SameRotation(rotation, XMFLOAT4(0.0f, 0.6f, 0.0f, 0.8f), 1e-5f));

    session.UpdateTracking();
    // A body quaternion of length 2 comes back normalised.
    const XMVECTOR longBody = XMVectorScale(XMQuaternionRotationAxis(XMVectorSet(1, 0, 0, 0), 0.5f), 2.0f);
    session.UpdateEyePoses(XMQuaternionNormalize(longBody));
    XMStoreFloat4(&rotation, session.GetHeadRotation(longBody));
    // The length-2 body passed to GetHeadRotation gives the unit half-radian turn about x.
    EXPECT_TRUE(SameRotation(rotation, AxisAngle(1, 0, 0, 0.5f), 1e-5f));
    // At the origin the offsets are the eyes' own: 32 mm either side, turned with the body
    // (a turn about x leaves x alone).
    EXPECT_TRUE(Float3Near(session.GetEyeOffset(0), XMFLOAT3(-0.032f, 0.0f, 0.0f), 1e-6f));
    EXPECT_TRUE(Float3Near(session.GetEyeOffset(1), XMFLOAT3(0.032f, 0.0f, 0.0f), 1e-6f));
}

TEST_F(SimulatedSession, RecenterReachesTheRuntime)
{
    LogCapture log("hmd_recenter");
    OculusHMDSession session;
    ASSERT_TRUE(session.Connect());
    session.Recenter();
    EXPECT_EQ(OVRSimulatedHeadset::GetRecenterCount(), 1);
    // One Recenter reaches the runtime once and logs once.
    EXPECT_EQ(CountOccurrences(log.Read("console"), "Recenter Pose"), 1u);
}

// Shutdown with a session still open logs its message at level 0 and stops the runtime, but it
// leaves the error and warning counters untouched. Once every session is closed, a second Shutdown
// logs nothing.
TEST_F(SimulatedSession, ShutdownWithAnOpenSessionComplainsAtLevelZero)
{
    LogCapture log("hmd_shutdown_open");
    const std::string message = "Error: Not all Rift were disconnected correctly.";
    {
        OculusHMDSession session;
        ASSERT_TRUE(session.Connect());
        session.CreateEyeTextures(Application::GetD3DClass());
        const int errors = Debug::GetErrorCount();
        const int warnings = Debug::GetWarningCount();
        OculusHMDSession::Shutdown();
        EXPECT_FALSE(OVRSimulatedHeadset::IsRunning());
        // Level 0: reported, not counted.
        EXPECT_EQ(Debug::GetErrorCount(), errors);
        EXPECT_EQ(Debug::GetWarningCount(), warnings);
        EXPECT_EQ(CountOccurrences(log.Read("errors"), message), 1u) << log.Read("errors");
        // The session is still released properly afterwards.
        session.Disconnect();
        EXPECT_EQ(OculusHMDSession::GetOpenSessionCount(), 0);
        EXPECT_EQ(OVRSimulatedHeadset::GetLiveSessionCount(), 0);
    }
    // With every session closed, shutting down says nothing.
    OculusHMDSession::Shutdown();
    EXPECT_EQ(CountOccurrences(log.Read("errors"), message), 1u);
}

// Destroying the last open session stops the runtime, and InitializeRuntime can then start it
// again.
TEST_F(SimulatedSession, LastSessionReleasedStopsTheRuntime)
{
    {
        OculusHMDSession session;
        ASSERT_TRUE(session.Connect());
        EXPECT_TRUE(OVRSimulatedHeadset::IsRunning());
    }
    EXPECT_EQ(OculusHMDSession::GetOpenSessionCount(), 0);
    EXPECT_FALSE(OVRSimulatedHeadset::IsRunning());
    // Starting it again is allowed while no session is open.
    OculusHMDSession::InitializeRuntime();
    EXPECT_TRUE(OVRSimulatedHeadset::IsRunning());
}
}   // namespace
