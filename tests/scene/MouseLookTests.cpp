// Mouse look on the first-person camera: turn per window width, pitch limits, time scale.
#include "game/MouseLook.h"

#include "core/Configuration.h"
#include "scene/FirstPersonCamera.h"

#include "SceneTestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace DirectX;

namespace
{
// Float approximations that are close enough for the 1e-4 tolerance of the checks.
constexpr float kPi = 3.14159265f;
constexpr float kHalfPi = 0.5f * kPi;

// Calls PreRender before reading the forward vector, as the tests do after each Look. The acos of
// forward.y is pi/2 for a level view, more when looking down and less when looking up.
float AngleFromUp(FirstPersonCamera& camera)
{
    camera.PreRender();
    return std::acos(camera.GetForward().y);
}

// Angle of the view direction about the vertical axis, from +z towards +x.
float Heading(FirstPersonCamera& camera)
{
    camera.PreRender();
    return std::atan2(camera.GetForward().x, camera.GetForward().z);
}

class MouseLookTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartSceneTestApplication(64, 64));
        // Set before the component is added; the test then checks that MouseLook reports 0.5.
        Configuration::SetFloat("Control.Lookspeed", 0.5f);
    }
};

struct LookCase
{
    const char* name;
    XMFLOAT2 movement;
    float timeScale;
    // Both expected angles are in radians and are read through Heading and AngleFromUp.
    float expectedHeading;
    float expectedAngleFromUp;
};

class MouseLookTurns : public MouseLookTest, public ::testing::WithParamInterface<LookCase>
{
};

// Look speed 0.5: a whole window width turns by half of pi.
TEST_P(MouseLookTurns, MovementTurnsByLookSpeedTimesPiPerWindow)
{
    const LookCase& c = GetParam();
    FirstPersonCamera camera(XMFLOAT3(0, 0, 0));
    MouseLook* look = camera.AddComponent<MouseLook>(&camera);
    ASSERT_FLOAT_EQ(look->GetLookSpeed(), 0.5f);
    camera.PreRender();
    look->Look(c.movement, c.timeScale);
    EXPECT_NEAR(Heading(camera), c.expectedHeading, 1e-4f);
    EXPECT_NEAR(AngleFromUp(camera), c.expectedAngleFromUp, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MouseLookTurns,
    ::testing::Values(LookCase{"right_half_window_turns_right", {0.5f, 0.0f}, 1.0f, 0.25f * kPi, kHalfPi},
                      LookCase{"left_quarter_window_turns_left", {-0.25f, 0.0f}, 1.0f, -0.125f * kPi, kHalfPi},
                      LookCase{"down_looks_down", {0.0f, 0.2f}, 1.0f, 0.0f, kHalfPi + 0.1f * kPi},
                      LookCase{"up_looks_up", {0.0f, -0.2f}, 1.0f, 0.0f, kHalfPi - 0.1f * kPi},
                      LookCase{"half_time_scale_turns_half", {0.5f, 0.0f}, 0.5f, 0.125f * kPi, kHalfPi},
                      LookCase{"paused_game_keeps_the_view", {0.5f, 0.3f}, 0.0f, 0.0f, kHalfPi},
                      LookCase{"far_down_stops_five_degrees_short", {0.0f, 3.0f}, 1.0f, 0.0f, 3.054326f}),
    [](const ::testing::TestParamInfo<LookCase>& info) { return std::string(info.param.name); });

}   // namespace
