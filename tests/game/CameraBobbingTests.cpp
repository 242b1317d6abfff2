// Camera bobbing: a half-sine hop of the amplitude per period of phase while walking, off when
// standing still or in the air.
#include "GameTestEnvironment.h"

#include "game/CameraBobbing.h"
#include "game/GameScene.h"
#include "scene/FirstPersonCamera.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace DirectX;

namespace
{
constexpr float kStanding = 1.8f;

class CameraBobbingTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(StartGameScene(), nullptr); }
};

// Speed 1: the phase grows by the frame time. Period 0.5, amplitude 0.1.
TEST_F(CameraBobbingTest, EachBobRisesByTheAmplitudeAndReturnsWithinOnePeriod)
{
    FirstPersonCamera camera(XMFLOAT3(0.25f, kStanding, -1.0f));
    float speed = 1.0f;
    CameraBobbing* bobbing = camera.AddComponent<CameraBobbing>(&speed, kStanding);
    ASSERT_EQ(bobbing->GetPeriod(), 0.5f);
    ASSERT_EQ(bobbing->GetAmplitude(), 0.1f);

    const float expected[] = {
        kStanding + 0.1f * std::sin(0.25f * 3.14159265f),   // phase 0.125
        kStanding + 0.1f,                                   // 0.25: the top
        kStanding + 0.1f * std::sin(0.75f * 3.14159265f),   // 0.375
        kStanding,                                          // 0.5: back at the base
        kStanding + 0.1f * std::sin(0.25f * 3.14159265f),   // 0.625 wraps to 0.125
    };
    for (float y : expected)
    {
        bobbing->Bob(0.0f, 1.0f, 0.125f, 0.0f);
        EXPECT_NEAR(camera.GetPosition().y, y, 1e-5f);
        EXPECT_EQ(camera.GetPosition().x, 0.25f);
        EXPECT_EQ(camera.GetPosition().z, -1.0f);
    }

    // Twice the speed: twice the phase per second.
    speed = 2.0f;
    bobbing->Bob(1.0f, 0.0f, 0.0625f, 0.0f);
    EXPECT_NEAR(bobbing->GetPhase(), 0.25f, 1e-6f);
    EXPECT_NEAR(camera.GetPosition().y, kStanding + 0.1f, 1e-5f);
}

TEST_F(CameraBobbingTest, NoInputOrAJumpStopsTheBobAtTheBase)
{
    FirstPersonCamera camera(XMFLOAT3(0.0f, kStanding, 0.0f));
    float speed = 1.0f;
    CameraBobbing* bobbing = camera.AddComponent<CameraBobbing>(&speed, kStanding, 0.4f, 0.2f);
    bobbing->Bob(0.0f, 1.0f, 0.1f, 0.0f);
    ASSERT_GT(camera.GetPosition().y, kStanding);

    bobbing->Bob(0.0f, 0.0f, 0.1f, 0.0f);
    EXPECT_EQ(bobbing->GetPhase(), 0.0f);
    EXPECT_EQ(camera.GetPosition().y, kStanding);

    // The ground drops 0.2 below the camera's standing height: more than half an amplitude.
    bobbing->Bob(1.0f, 1.0f, 0.1f, -0.2f);
    EXPECT_EQ(bobbing->GetPhase(), 0.0f);
    EXPECT_EQ(camera.GetPosition().y, kStanding);
    // Less than half an amplitude: still walking.
    bobbing->Bob(1.0f, 1.0f, 0.1f, -0.05f);
    EXPECT_NEAR(bobbing->GetPhase(), 0.1f, 1e-6f);
}

TEST_F(CameraBobbingTest, ZeroPeriodIsRefusedForTheDefault)
{
    FirstPersonCamera camera(XMFLOAT3(0.0f, kStanding, 0.0f));
    float speed = 1.0f;
    CameraBobbing* bobbing = camera.AddComponent<CameraBobbing>(&speed, kStanding, 0.0f, 0.1f);
    EXPECT_EQ(bobbing->GetPeriod(), CameraBobbing::kDefaultPeriod);
    bobbing->Bob(0.0f, 1.0f, 0.1f, 0.0f);
    EXPECT_FALSE(std::isnan(camera.GetPosition().y));
}
}   // namespace
