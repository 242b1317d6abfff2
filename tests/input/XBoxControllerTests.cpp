/*
 * Tests the pad wrapper against fake XInput functions installed through
 * XBoxController::SetXInputFunctions, one fake state per user slot held in g_fake. Each fixture
 * test resets the fake and the controller list, then drives a pad by editing g_fake and calling
 * Update. The tests cover stick dead zones, button edges between the last two readings, the list
 * of connected pads, and vibration. The last test runs without the fixture on the system
 * functions.
 */
#include "core/XBoxController.h"

#include <gtest/gtest.h>

#include <cmath>

using GameIO::XBoxController;

namespace
{
// Pad states fed through the XInput seam: one per user slot.
struct FakePads
{
    bool connected[4] = {};
    XINPUT_GAMEPAD pads[4] = {};
    int getStateCalls = 0;
    // Starts outside the slots 0 to 3, so a value in that range shows that FakeSetState has run.
    DWORD lastVibratedIndex = 99;
    XINPUT_VIBRATION lastVibration = {};
};
FakePads g_fake;

DWORD WINAPI FakeGetState(DWORD userIndex, XINPUT_STATE* state)
{
    ++g_fake.getStateCalls;
    if (userIndex > 3 || !g_fake.connected[userIndex])
        return ERROR_DEVICE_NOT_CONNECTED;
    // The packet number follows the call count, so every reading carries a new number.
    state->dwPacketNumber = static_cast<DWORD>(g_fake.getStateCalls);
    state->Gamepad = g_fake.pads[userIndex];
    return ERROR_SUCCESS;
}

DWORD WINAPI FakeSetState(DWORD userIndex, XINPUT_VIBRATION* vibration)
{
    if (userIndex > 3 || !g_fake.connected[userIndex])
        return ERROR_DEVICE_NOT_CONNECTED;
    g_fake.lastVibratedIndex = userIndex;
    g_fake.lastVibration = *vibration;
    return ERROR_SUCCESS;
}

class XBoxControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fake is reset before the controller list is cleared, so no scan can read the
        // previous test's pads.
        g_fake = FakePads();
        XBoxController::ClearAll();
        XBoxController::SetXInputFunctions(FakeGetState, FakeSetState);
    }
    void TearDown() override
    {
        XBoxController::ClearAll();
        // Removes the fakes, so tests outside this fixture never read g_fake.
        XBoxController::SetXInputFunctions(nullptr, nullptr);
    }
};
}   // namespace

TEST_F(XBoxControllerTest, SticksGetARadialDeadZoneAndFullDeflectionCaps)
{
    g_fake.connected[0] = true;
    // The constructor takes a pad number from 1, so pad 1 reads slot 0.
    XBoxController pad(1);
    EXPECT_EQ(pad.userIndex, 0u);

    struct Case
    {
        const char* name;
        SHORT lx, ly, rx, ry;
        float leftX, leftY, leftMagnitude, rightX, rightY, rightMagnitude;
    };
    const float diagonal = std::sqrt(0.5f);
    // The right stick's dead zone is 8689 and the span past it is 32767 - 8689 = 24078, so a
    // magnitude of 28284 at (20000, 20000) gives 19595 / 24078, about 0.814.
    const float rightDiagonal = (std::sqrt(2.0f) * 20000.0f - 8689.0f) / 24078.0f;
    const Case cases[] = {
        {"centred", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"on the dead-zone edge", 7849, 0, 0, -8689, 0, 0, 0, 0, 0, 0},
        {"inside the dead zone on a diagonal", 5000, 5000, -6000, 6000, 0, 0, 0, 0, 0, 0},
        {"just past the left dead zone", 7850, 0, 0, 0, 1.0f / 24918.0f, 0, 1.0f / 24918.0f, 0, 0, 0},
        {"full right and up", 32767, 0, 0, 32767, 1, 0, 1, 0, 1, 1},
        {"full left and down", -32768, 0, 0, -32768, -1, 0, 1, 0, -1, 1},
        {"corner counts as full", 32767, 32767, -32768, -32768, diagonal, diagonal, 1, -diagonal, -diagonal, 1},
        {"right diagonal part way", 0, 0, 20000, 20000, 0, 0, 0, rightDiagonal * diagonal, rightDiagonal * diagonal,
         rightDiagonal},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_fake.pads[0].sThumbLX = c.lx;
        g_fake.pads[0].sThumbLY = c.ly;
        g_fake.pads[0].sThumbRX = c.rx;
        g_fake.pads[0].sThumbRY = c.ry;
        pad.Update();
        EXPECT_NEAR(pad.leftStick.x, c.leftX, 1e-5f);
        EXPECT_NEAR(pad.leftStick.y, c.leftY, 1e-5f);
        EXPECT_NEAR(pad.leftMagnitude, c.leftMagnitude, 1e-5f);
        EXPECT_NEAR(pad.rightStick.x, c.rightX, 1e-5f);
        EXPECT_NEAR(pad.rightStick.y, c.rightY, 1e-5f);
        EXPECT_NEAR(pad.rightMagnitude, c.rightMagnitude, 1e-5f);
    }
    EXPECT_NEAR(rightDiagonal, 0.814f, 0.001f);
}

TEST_F(XBoxControllerTest, ButtonEdgesCompareTheLastTwoReadings)
{
    g_fake.connected[2] = true;
    // Pad 3 reads slot 2.
    XBoxController pad(3);
    const WORD a = XINPUT_GAMEPAD_A, b = XINPUT_GAMEPAD_B;

    g_fake.pads[2].wButtons = a | XBoxController::kButtonStart;
    g_fake.pads[2].bLeftTrigger = 200;
    XINPUT_STATE state = pad.Update();
    EXPECT_EQ(state.Gamepad.wButtons, a | XBoxController::kButtonStart);
    EXPECT_EQ(pad.currentState.Gamepad.bLeftTrigger, 200);
    EXPECT_TRUE(pad.IsButtonDown(a));
    EXPECT_TRUE(pad.WasButtonPressed(a));
    // Pressed means some bit of the mask is down now and no bit of it was down in the previous
    // reading.
    EXPECT_TRUE(pad.WasButtonPressed(a | b));   // any bit of the mask
    EXPECT_FALSE(pad.IsButtonDown(b));
    EXPECT_FALSE(pad.WasStartReleased());

    g_fake.pads[2].wButtons = a | b;
    g_fake.pads[2].bLeftTrigger = 0;
    pad.Update();
    EXPECT_TRUE(pad.IsButtonDown(a));
    EXPECT_FALSE(pad.WasButtonPressed(a));   // held, not pressed again
    EXPECT_TRUE(pad.WasButtonPressed(b));
    // The previous reading held a, so the mask a|b fails, although b is new.
    EXPECT_FALSE(pad.WasButtonPressed(a | b));   // a was already down
    EXPECT_TRUE(pad.WasStartReleased());
    EXPECT_EQ(pad.previousState.Gamepad.bLeftTrigger, 200);

    pad.Update();
    EXPECT_FALSE(pad.WasStartReleased());   // only in the poll after the release

    // A pad that stops answering reads as idle.
    g_fake.connected[2] = false;
    state = pad.Update();
    EXPECT_EQ(state.Gamepad.wButtons, 0);
    EXPECT_FALSE(pad.IsButtonDown(a));
    EXPECT_FALSE(pad.IsConnected());
}

TEST_F(XBoxControllerTest, ListHoldsConnectedPadsInSlotOrder)
{
    EXPECT_EQ(XBoxController::GetFirst(), nullptr);
    // Without a pad every request scans the four slots again.
    g_fake.getStateCalls = 0;
    EXPECT_EQ(XBoxController::GetFirst(), nullptr);
    EXPECT_EQ(g_fake.getStateCalls, 4);

    g_fake.connected[1] = true;
    g_fake.connected[3] = true;
    g_fake.pads[1].wButtons = XBoxController::kButtonStart;
    std::shared_ptr<XBoxController> first = XBoxController::GetFirst();
    ASSERT_NE(first, nullptr);
    // Slots 1 and 3 are connected, and the first pad found is the one in the lower slot.
    EXPECT_EQ(first->userIndex, 1u);
    // The scan's reading is the current state, so the first poll compares against it.
    EXPECT_TRUE(first->IsButtonDown(XBoxController::kButtonStart));
    g_fake.pads[1].wButtons = 0;
    first->Update();
    EXPECT_TRUE(first->WasStartReleased());

    // Once found, the list is kept: a later pad in slot 0 is not picked up.
    g_fake.connected[0] = true;
    EXPECT_EQ(XBoxController::GetFirst(), first);
    XBoxController::Rescan();
    // Rescan drops the kept list, so slot 0 now comes first.
    EXPECT_EQ(XBoxController::GetFirst()->userIndex, 0u);

    // A pad held by the game outlives the list.
    XBoxController::ClearAll();
    EXPECT_EQ(first->userIndex, 1u);
    EXPECT_TRUE(first->IsConnected());
}

TEST_F(XBoxControllerTest, VibrationGoesToThePadsSlot)
{
    g_fake.connected[1] = true;
    // Pad 2 reads slot 1, which is where the vibration should land.
    XBoxController pad(2);
    EXPECT_EQ(pad.Vibrate(1000, 65535), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(g_fake.lastVibratedIndex, 1u);
    EXPECT_EQ(g_fake.lastVibration.wLeftMotorSpeed, 1000);
    EXPECT_EQ(g_fake.lastVibration.wRightMotorSpeed, 65535);
    // Pad 4 reads slot 3, which the fake reports as not connected, so the error comes back
    // unchanged.
    XBoxController absent(4);
    EXPECT_EQ(absent.Vibrate(1, 1), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
}

TEST(XBoxControllerSystem, WithoutAPadTheSystemXInputReportsNone)
{
    // The machines the tests run on have no pad: the real XInput reports every slot empty.
    XBoxController::SetXInputFunctions(nullptr, nullptr);
    XBoxController::ClearAll();
    EXPECT_EQ(XBoxController::GetFirst(), nullptr);
    XBoxController pad(1);
    EXPECT_FALSE(pad.IsConnected());
    pad.Update();
    EXPECT_EQ(pad.leftMagnitude, 0.0f);
}
