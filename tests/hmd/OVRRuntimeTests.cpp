// The head-mounted-display runtime layer without a headset (every call fails cleanly) and with the
// simulated headset (the documented description, texture sizes, eye offsets, tracking and profile
// values), and the eye poses computed from a head pose.
#include "platform/ovr/OVRLoader.h"
#include "platform/ovr/OVRSimulatedHeadset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
constexpr float kSin15 = 0.25881904f;
constexpr float kCos15 = 0.96592583f;

// With the simulated headset disabled, each entry point is called with null or invalid arguments.
// Each failing call must still write null to its out-pointer, and the void calls (the destroys and
// a doubled shutdown) must simply return.
TEST(OVRRuntimeWithoutHeadset, EveryCallFailsCleanly)
{
    OVRSimulatedHeadset::Disable();
    // No runtime library is installed here: it cannot start, and no session can be made.
    EXPECT_FALSE(OVR_SUCCESS(ovr_Initialize(nullptr)));
    // Seeded with a non-null sentinel so the check below proves that a failed create writes null
    // back instead of leaving the old value.
    ovrSession session = reinterpret_cast<ovrSession>(0x1234);
    ovrGraphicsLuid luid{};
    EXPECT_EQ(ovr_Create(&session, &luid), ovrError_NotInitialized);
    EXPECT_EQ(session, nullptr);
    // A null out-pointer is reported as InvalidParameter even though the runtime never
    // initialized, so the argument check comes before the initialization check.
    EXPECT_EQ(ovr_Create(nullptr, &luid), ovrError_InvalidParameter);

    // A null session gets zeroed answers and changes nothing.
    const ovrHmdDesc desc = ovr_GetHmdDesc(nullptr);
    EXPECT_EQ(desc.ProductName[0], '\0');
    EXPECT_EQ(desc.Resolution.w, 0);
    const ovrFovPort fov{1.0f, 1.0f, 1.0f, 1.0f};
    const ovrSizei size = ovr_GetFovTextureSize(nullptr, ovrEye_Left, fov, 1.0f);
    EXPECT_EQ(size.w, 0);
    EXPECT_EQ(size.h, 0);
    EXPECT_EQ(ovr_GetRenderDesc(nullptr, ovrEye_Right, fov).HmdToEyeViewOffset.x, 0.0f);
    EXPECT_EQ(ovr_GetTrackingState(nullptr, 0.0, ovrTrue).StatusFlags, 0u);
    EXPECT_EQ(ovr_GetPredictedDisplayTime(nullptr, 0), 0.0);
    // With no session, the caller's default comes back unchanged.
    EXPECT_FLOAT_EQ(ovr_GetFloat(nullptr, "EyeHeight", 177.85f), 177.85f);
    EXPECT_EQ(ovr_RecenterPose(nullptr), ovrError_InvalidSession);
    EXPECT_EQ(ovr_SubmitFrame(nullptr, 0, nullptr, nullptr, 0), ovrError_InvalidSession);
    // Same sentinel trick as for the session: texture creation with a null session must null out
    // both the set and the mirror.
    ovrSwapTextureSet* set = reinterpret_cast<ovrSwapTextureSet*>(0x1234);
    D3D11_TEXTURE2D_DESC textureDesc{};
    EXPECT_EQ(ovr_CreateSwapTextureSetD3D11(nullptr, nullptr, &textureDesc, 0, &set), ovrError_InvalidSession);
    EXPECT_EQ(set, nullptr);
    ovrTexture* mirror = reinterpret_cast<ovrTexture*>(0x1234);
    EXPECT_EQ(ovr_CreateMirrorTextureD3D11(nullptr, nullptr, &textureDesc, 0, &mirror), ovrError_InvalidSession);
    EXPECT_EQ(mirror, nullptr);
    ovr_DestroySwapTextureSet(nullptr, nullptr);
    ovr_DestroyMirrorTexture(nullptr, nullptr);
    ovr_Destroy(nullptr);
    ovr_Shutdown();
    // The second call shows that shutdown is tolerated when nothing is running.
    ovr_Shutdown();
    // The clock runs without a runtime.
    EXPECT_GT(ovr_GetTimeInSeconds(), 0.0);
}

// Gives each test a fresh simulated runtime. SetUp enables the simulation before ovr_Initialize,
// and TearDown undoes the steps in reverse order. If an ASSERT in SetUp fails, TearDown still runs
// with a possibly null session, and the headless test shows that ovr_Destroy accepts null.
class SimulatedHeadsetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OVRSimulatedHeadset::Enable();
        ASSERT_EQ(ovr_Initialize(nullptr), ovrSuccess);
        ASSERT_EQ(ovr_Create(&session, &luid), ovrSuccess);
        ASSERT_NE(session, nullptr);
    }
    void TearDown() override
    {
        ovr_Destroy(session);
        ovr_Shutdown();
        OVRSimulatedHeadset::Disable();
    }

    ovrSession session = nullptr;
    // Handed to ovr_Create; no test reads it back.
    ovrGraphicsLuid luid{};
};

TEST_F(SimulatedHeadsetTest, DescribesTheDocumentedHeadset)
{
    const ovrHmdDesc desc = ovr_GetHmdDesc(session);
    EXPECT_STREQ(desc.ProductName, "Simulated Headset");
    EXPECT_STREQ(desc.Manufacturer, "Zorvat");
    // A 192 x 96 display; the texture-size cases below give each eye 96 x 96 at density 1.
    EXPECT_EQ(desc.Resolution.w, 192);
    EXPECT_EQ(desc.Resolution.h, 96);
    EXPECT_FLOAT_EQ(desc.DisplayRefreshRate, 90.0f);
    // Rows hold the left and right eye as Up, Down, Left, Right tangents. The eyes mirror each
    // other, so the left eye's larger side tangent is LeftTan and the right eye's is RightTan.
    const float expected[2][4] = {{1.2f, 0.8f, 1.1f, 0.9f}, {1.2f, 0.8f, 0.9f, 1.1f}};
    for (int eye = 0; eye < 2; ++eye)
    {
        EXPECT_FLOAT_EQ(desc.DefaultEyeFov[eye].UpTan, expected[eye][0]) << "eye " << eye;
        EXPECT_FLOAT_EQ(desc.DefaultEyeFov[eye].DownTan, expected[eye][1]) << "eye " << eye;
        EXPECT_FLOAT_EQ(desc.DefaultEyeFov[eye].LeftTan, expected[eye][2]) << "eye " << eye;
        EXPECT_FLOAT_EQ(desc.DefaultEyeFov[eye].RightTan, expected[eye][3]) << "eye " << eye;
    }
}

// One row of the texture-size table: density and field of view go in, and the expected pixel size
// comes out.
struct TextureSizeCase
{
    float density;
    ovrFovPort fov;
    int width, height;
};

TEST_F(SimulatedHeadsetTest, TextureSizesFollowTangentsAndDensity)
{
    const ovrHmdDesc desc = ovr_GetHmdDesc(session);
    // Every expected size fits width = (LeftTan + RightTan) × 48 × density and height = (UpTan +
    // DownTan) × 48 × density, rounded to the nearest pixel. The default FOV spans 2.0 each way,
    // giving 96 at density 1 and 48 at 0.5. {1, 0.5, 0.25, 0.25} gives 0.5 × 48 = 24 wide and 1.5
    // × 48 = 72 high. Zero and negative densities both yield 0 x 0, never a negative size.
    const TextureSizeCase cases[] = {
        {1.0f, desc.DefaultEyeFov[0], 96, 96},
        {0.5f, desc.DefaultEyeFov[1], 48, 48},
        {1.5f, desc.DefaultEyeFov[0], 144, 144},
        {0.0f, desc.DefaultEyeFov[0], 0, 0},
        {1.0f, ovrFovPort{1.0f, 0.5f, 0.25f, 0.25f}, 24, 72},
        {0.3f, ovrFovPort{1.0f, 1.0f, 1.0f, 1.0f}, 29, 29},   // 28.8 rounds to the nearest pixel
        {-1.0f, desc.DefaultEyeFov[0], 0, 0},
    };
    for (const TextureSizeCase& c : cases)
    {
        const ovrSizei size = ovr_GetFovTextureSize(session, ovrEye_Left, c.fov, c.density);
        EXPECT_EQ(size.w, c.width) << "density " << c.density;
        EXPECT_EQ(size.h, c.height) << "density " << c.density;
    }
}

TEST_F(SimulatedHeadsetTest, EyesSitHalfAnInterpupillaryDistanceBesideTheHead)
{
    const ovrHmdDesc desc = ovr_GetHmdDesc(session);
    const ovrEyeRenderDesc left = ovr_GetRenderDesc(session, ovrEye_Left, desc.DefaultEyeFov[0]);
    const ovrEyeRenderDesc right = ovr_GetRenderDesc(session, ovrEye_Right, desc.DefaultEyeFov[1]);
    EXPECT_EQ(left.Eye, ovrEye_Left);
    EXPECT_EQ(right.Eye, ovrEye_Right);
    // The offsets lie along x only, with the left eye negative, so the eyes sit 0.064 apart and
    // centered on the head.
    EXPECT_FLOAT_EQ(left.HmdToEyeViewOffset.x, -0.032f);
    EXPECT_FLOAT_EQ(right.HmdToEyeViewOffset.x, 0.032f);
    EXPECT_EQ(left.HmdToEyeViewOffset.y, 0.0f);
    EXPECT_EQ(right.HmdToEyeViewOffset.z, 0.0f);
    // The render description returns the FOV it was given, checked here through the right eye's
    // default RightTan.
    EXPECT_FLOAT_EQ(right.Fov.RightTan, 1.1f);
}

TEST_F(SimulatedHeadsetTest, TracksTheHeadAtTheTestsPose)
{
    // By default the head is at the origin, looking along -z.
    const double now = ovr_GetTimeInSeconds();
    const double displayTime = ovr_GetPredictedDisplayTime(session, 0);
    // The prediction must lie ahead of now, but by less than 0.1 s.
    EXPECT_GT(displayTime, now);
    EXPECT_LT(displayTime, now + 0.1);
    ovrTrackingState state = ovr_GetTrackingState(session, displayTime, ovrTrue);
    EXPECT_EQ(state.HeadPose.ThePose.Orientation.w, 1.0f);
    EXPECT_EQ(state.HeadPose.ThePose.Position.x, 0.0f);
    // The head pose is stamped with exactly the time that was asked for, here and again at 5.0
    // below.
    EXPECT_EQ(state.HeadPose.TimeInSeconds, displayTime);
    // Exactly these four flags are reported for the simulated tracker, and no others.
    EXPECT_EQ(state.StatusFlags, unsigned(ovrStatus_OrientationTracked | ovrStatus_PositionTracked |
                                          ovrStatus_CameraPoseTracked | ovrStatus_PositionConnected));
    EXPECT_FLOAT_EQ(state.CameraPose.Position.z, -1.5f);
    // An orientation with y = 1 is a half turn about y.
    EXPECT_FLOAT_EQ(state.LeveledCameraPose.Orientation.y, 1.0f);

    // A 30 degree turn about +y written as a quaternion uses the half angle: (0, sin 15°, 0, cos
    // 15°).
    const ovrPosef pose{{0.0f, kSin15, 0.0f, kCos15}, {0.1f, 1.6f, 0.2f}};
    OVRSimulatedHeadset::SetHeadPose(pose);
    // The exact equality checks below show that the set pose comes back unchanged, with no
    // prediction applied for the later time.
    state = ovr_GetTrackingState(session, 5.0, ovrTrue);
    EXPECT_EQ(state.HeadPose.ThePose.Orientation.y, kSin15);
    EXPECT_EQ(state.HeadPose.ThePose.Position.y, 1.6f);
    EXPECT_EQ(state.HeadPose.TimeInSeconds, 5.0);
}

TEST_F(SimulatedHeadsetTest, ProfileAndRecentering)
{
    // EyeHeight comes from the simulated profile and ignores the caller's default. A key the
    // profile does not know, or a null key, returns the default.
    EXPECT_FLOAT_EQ(ovr_GetFloat(session, "EyeHeight", 177.85f), 1.65f);
    EXPECT_FLOAT_EQ(ovr_GetFloat(session, "PlayerHeight", 2.0f), 2.0f);
    EXPECT_FLOAT_EQ(ovr_GetFloat(session, nullptr, 3.0f), 3.0f);
    // Zero in a freshly set-up fixture; each successful recenter adds one.
    EXPECT_EQ(OVRSimulatedHeadset::GetRecenterCount(), 0);
    EXPECT_EQ(ovr_RecenterPose(session), ovrSuccess);
    EXPECT_EQ(ovr_RecenterPose(session), ovrSuccess);
    EXPECT_EQ(OVRSimulatedHeadset::GetRecenterCount(), 2);
}

TEST_F(SimulatedHeadsetTest, DestroyedSessionIsUnknown)
{
    ovrSession second = nullptr;
    // A null luid pointer is accepted here.
    ASSERT_EQ(ovr_Create(&second, nullptr), ovrSuccess);
    // The fixture's session plus this one.
    EXPECT_EQ(OVRSimulatedHeadset::GetLiveSessionCount(), 2);
    ovr_Destroy(second);
    EXPECT_EQ(OVRSimulatedHeadset::GetLiveSessionCount(), 1);
    // After destroy, the handle is treated as an unknown session: reads return an empty
    // description and calls return InvalidSession.
    EXPECT_FALSE(OVRSimulatedHeadset::Owns(second));
    EXPECT_EQ(ovr_GetHmdDesc(second).ProductName[0], '\0');
    EXPECT_EQ(ovr_RecenterPose(second), ovrError_InvalidSession);
    // A second destroy of the same handle is ignored.
    ovr_Destroy(second);
    EXPECT_EQ(OVRSimulatedHeadset::GetLiveSessionCount(), 1);
}

// Runs without the fixture because it checks call order. An enabled simulation still refuses
// ovr_Create until ovr_Initialize has run, and refuses it again after ovr_Shutdown.
TEST(SimulatedHeadset, NeedsTheRuntimeStartedAndCanHideItsDisplay)
{
    OVRSimulatedHeadset::Settings settings;
    // Hiding the display empties the product name, but the 192-wide resolution is still reported.
    settings.displayEnabled = false;
    OVRSimulatedHeadset::Enable(settings);
    ovrSession session = nullptr;
    EXPECT_EQ(ovr_Create(&session, nullptr), ovrError_NotInitialized);
    ASSERT_EQ(ovr_Initialize(nullptr), ovrSuccess);
    ASSERT_EQ(ovr_Create(&session, nullptr), ovrSuccess);
    const ovrHmdDesc desc = ovr_GetHmdDesc(session);
    EXPECT_EQ(desc.ProductName[0], '\0');
    EXPECT_EQ(desc.Resolution.w, 192);
    ovr_Destroy(session);
    ovr_Shutdown();
    ovrSession late = nullptr;
    EXPECT_EQ(ovr_Create(&late, nullptr), ovrError_NotInitialized);
    OVRSimulatedHeadset::Disable();
}

TEST(OVREyePoses, EyesAreOffsetByTheTurnedHeadToEyeVectors)
{
    // The head 30 degrees turned about +y (right-handed), standing at (0.1, 1.6, 0.2).
    const ovrPosef head{{0.0f, kSin15, 0.0f, kCos15}, {0.1f, 1.6f, 0.2f}};
    // Worked values: the left offset (-0.032, 0, 0) turns into (-0.032 cos30, 0, 0.032 sin30) =
    // (-0.027712813, 0, 0.016). The right offset (0.032, 0.01, -0.02) turns into (0.027712813 -
    // 0.01, 0.01, -0.016 - 0.017320508). Each is then added to the head position.
    const ovrVector3f offsets[2] = {{-0.032f, 0.0f, 0.0f}, {0.032f, 0.01f, -0.02f}};
    ovrPosef eyes[2];
    ovr_CalcEyePoses(head, offsets, eyes);
    // (x, y, z) turned by 30 degrees about y: (x cos30 + z sin30, y, -x sin30 + z cos30).
    const float expected[2][3] = {{0.1f - 0.027712813f, 1.6f, 0.2f + 0.016f},
                                  {0.1f + 0.027712813f - 0.01f, 1.61f, 0.2f - 0.016f - 0.017320508f}};
    for (int eye = 0; eye < 2; ++eye)
    {
        EXPECT_NEAR(eyes[eye].Position.x, expected[eye][0], 1e-6f) << "eye " << eye;
        EXPECT_NEAR(eyes[eye].Position.y, expected[eye][1], 1e-6f) << "eye " << eye;
        EXPECT_NEAR(eyes[eye].Position.z, expected[eye][2], 1e-6f) << "eye " << eye;
        // Each eye's orientation must be a bitwise copy of the head's; only the positions move.
        EXPECT_EQ(std::memcmp(&eyes[eye].Orientation, &head.Orientation, sizeof(ovrQuatf)), 0) << "eye " << eye;
    }
}
}   // namespace
