// Pitch limits, yaw about the world's vertical axis, moving the body, and the configuration keys.
#include "scene/FirstPersonCamera.h"

#include "core/Configuration.h"

#include "SceneTestEnvironment.h"
#include "SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace DirectX;

namespace
{
// A float approximation of π/2 in radians.
constexpr float kCameraHalfPi = 1.5707963f;

// Angle between the view direction (as of the last PreRender) and straight up.
float AngleFromUp(FirstPersonCamera& camera)
{
    camera.PreRender();
    // acos of forward.y gives 0 for straight up, π/2 for level and π for straight down.
    return std::acos(camera.GetForward().y);
}

class FirstPersonCameraTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartSceneTestApplication(64, 64));
        // Set before each camera is made. The test at the end shows the camera reads these values.
        Configuration::SetFloat("Camera.FOV", 75.0f);
        Configuration::SetFloat("Camera.NearPlane", 0.25f);
        Configuration::SetFloat("Camera.FarPlane", 500.0f);
    }
};

// One pitch amount and the angle from straight up that should follow it, named for the test
// output.
struct PitchCase
{
    const char* name;
    float pitch;
    float expectedAngleFromUp;
};

class FirstPersonPitch : public FirstPersonCameraTest, public ::testing::WithParamInterface<PitchCase>
{
};

TEST_P(FirstPersonPitch, PitchFromLevelIsLimitedToFiveDegreesFromStraightUpOrDown)
{
    const PitchCase& c = GetParam();
    FirstPersonCamera camera(XMFLOAT3(0, 0, 0));
    ASSERT_NEAR(AngleFromUp(camera), kCameraHalfPi, 1e-5f);
    camera.Pitch(c.pitch);
    EXPECT_NEAR(AngleFromUp(camera), c.expectedAngleFromUp, 1e-4f) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Limits, FirstPersonPitch,
                         ::testing::Values(PitchCase{"down_one_radian", 1.0f, kCameraHalfPi + 1.0f},
                                           PitchCase{"down_two_radians_stops_at_175_degrees", 2.0f, 3.054326f},
                                           PitchCase{"up_one_radian", -1.0f, kCameraHalfPi - 1.0f},
                                           PitchCase{"up_two_radians_stops_at_5_degrees", -2.0f, 0.08726646f}),
                         [](const ::testing::TestParamInfo<PitchCase>& info) { return std::string(info.param.name); });

TEST_F(FirstPersonCameraTest, PitchCallsInOneFrameAreLimitedAgainstTheSameStartingDirection)
{
    FirstPersonCamera camera(XMFLOAT3(0, 0, 0));
    camera.PreRender();
    camera.Pitch(0.75f);
    // forward is refreshed only by PreRender, so this call is limited against level again and the
    // two together pass the 175-degree limit.
    camera.Pitch(0.75f);
    // Each 0.75 was checked against level, so together they reach π/2 + 1.5 ≈ 3.071, beyond the
    // maximum.
    EXPECT_NEAR(AngleFromUp(camera), kCameraHalfPi + 1.5f, 1e-4f);
    EXPECT_GT(kCameraHalfPi + 1.5f, FirstPersonCamera::kMaximumPitchAngle);
}

TEST_F(FirstPersonCameraTest, YawKeepsTheAngleToStraightUpAndTurnsAboutWorldY)
{
    FirstPersonCamera camera(XMFLOAT3(0, 0, 0));
    camera.PreRender();
    camera.Pitch(0.4f);
    const float tilted = AngleFromUp(camera);
    // Yaw turns about world y, so the angle between the view and straight up does not change.
    camera.Yaw(kCameraHalfPi);
    EXPECT_NEAR(AngleFromUp(camera), tilted, 1e-5f);
    // Level forward (0, 0, 1) turned 90 degrees about y points along +x; the tilt stays below it.
    const XMFLOAT3 forward = camera.GetForward();
    EXPECT_NEAR(forward.z, 0.0f, 1e-5f);
    EXPECT_GT(forward.x, 0.0f);
    EXPECT_LT(forward.y, 0.0f);
    // The body turned with the view: pitch about x keeps its right vector, yaw takes it to -z.
    EXPECT_TRUE(Float3Near(camera.GetBodyRight(), XMFLOAT3(0, 0, -1), 1e-4f));
    EXPECT_TRUE(Float3Near(camera.GetBodyForward(), camera.GetForward(), 1e-4f));
}

TEST_F(FirstPersonCameraTest, MoveShiftsBaseAndNodeAndPlaceAtBodyTurnsTheOffset)
{
    FirstPersonCamera camera(XMFLOAT3(1, 2, 3));
    // Move adds direction times distance to both the base and the node: (1, 2, 3) + 4·(0, 0, 1) =
    // (1, 2, 7).
    camera.Move(XMFLOAT3(0, 0, 1), 4.0f);
    EXPECT_TRUE(Float3Near(camera.GetBasePosition(), XMFLOAT3(1, 2, 7), 1e-6f));
    EXPECT_TRUE(Float3Near(camera.GetWorldPosition(), XMFLOAT3(1, 2, 7), 1e-6f));

    camera.Yaw(kCameraHalfPi);
    // (0, 0, 1) turned 90 degrees about y is (1, 0, 0).
    camera.PlaceAtBody(XMFLOAT3(0, 0, 1));
    EXPECT_TRUE(Float3Near(camera.GetWorldPosition(), XMFLOAT3(2, 2, 7), 1e-5f));
}

TEST_F(FirstPersonCameraTest, ReadsFieldOfViewAndClipDistancesFromTheConfiguration)
{
    FirstPersonCamera camera(XMFLOAT3(0, 0, 0));
    EXPECT_FLOAT_EQ(camera.GetFieldOfView(), 75.0f);
    EXPECT_FLOAT_EQ(camera.GetNearPlane(), 0.25f);
    EXPECT_FLOAT_EQ(camera.GetFarPlane(), 500.0f);
    EXPECT_NEAR(camera.GetFieldOfViewRadians(), 75.0f * 0.017453292f, 1e-6f);
    // The eye height is not among the keys set in SetUp, yet it reads 1.63.
    EXPECT_FLOAT_EQ(camera.GetEyeHeight(), 1.63f);
}

TEST_F(FirstPersonCameraTest, BodyOrientationFollowsRotateViewButNotSetBodyOrientation)
{
    FirstPersonCamera camera(XMFLOAT3(0, 0, 0));
    camera.Yaw(kCameraHalfPi);
    EXPECT_TRUE(SameRotation(camera.GetBodyOrientation(), AxisAngle(0, 1, 0, kCameraHalfPi), 1e-5f));
    EXPECT_TRUE(Float3Near(camera.GetBodyForward(), XMFLOAT3(1, 0, 0), 1e-5f));
    EXPECT_TRUE(SameRotation(camera.GetRotation(), AxisAngle(0, 1, 0, kCameraHalfPi), 1e-5f));

    // (0, 0, 0, 2) is stored normalized to the identity (0, 0, 0, 1). The body forward still
    // points along +x, so setting the orientation does not change it.
    camera.SetBodyOrientation(XMVectorSet(0, 0, 0, 2));
    EXPECT_TRUE(SameRotation(camera.GetBodyOrientation(), XMFLOAT4(0, 0, 0, 1), 1e-6f));
    EXPECT_TRUE(Float3Near(camera.GetBodyForward(), XMFLOAT3(1, 0, 0), 1e-5f));
}
}   // namespace
