// The Xbox pad in a running round of the loaded game scene, fed through the XInput stand-in of the
// pad layer: a pad plugged in after the game started walks the player and its Start button works,
// and Start, the triggers and the shoulders are read afresh in every frame of a dash or a whirl.
// The shipped settings hold: walking 5 units per second, dash 10 units at 30 per second, whirl
// 0.2 s, shuriken every 0.5 s.
#include "GameTestEnvironment.h"

#include "core/InputManager.h"
#include "core/XBoxController.h"
#include "game/Dash.h"
#include "game/GameScene.h"
#include "game/Player.h"
#include "game/PlayerInterface.h"
#include "game/PlayerWeapons.h"
#include "game/WhirlAttack.h"

#include <gtest/gtest.h>

#include <string>

using namespace DirectX;

namespace
{
constexpr WORD kStart = 0x0010;
constexpr WORD kLeftShoulder = 0x0100;
constexpr WORD kRightShoulder = 0x0200;

// The pad in XInput slot 0, as the stand-in reports it.
struct StandInPad
{
    bool connected = false;
    XINPUT_GAMEPAD state = {};
    DWORD packet = 0;
};
StandInPad g_pad;

DWORD WINAPI StandInGetState(DWORD userIndex, XINPUT_STATE* state)
{
    if (userIndex != 0 || !g_pad.connected)
        return ERROR_DEVICE_NOT_CONNECTED;
    state->dwPacketNumber = ++g_pad.packet;
    state->Gamepad = g_pad.state;
    return ERROR_SUCCESS;
}

DWORD WINAPI StandInSetState(DWORD userIndex, XINPUT_VIBRATION*)
{
    return userIndex == 0 && g_pad.connected ? ERROR_SUCCESS : ERROR_DEVICE_NOT_CONNECTED;
}

class PlayerPadTest : public GameSceneTest
{
protected:
    void SetUp() override
    {
        GameSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        g_pad = StandInPad();
        GameIO::XBoxController::ClearAll();
        GameIO::XBoxController::SetXInputFunctions(StandInGetState, StandInSetState);
        EnterState(GameScene::kStatePlaying);
        SetMeter(player, 100.0f);
    }

    void TearDown() override
    {
        GameSceneTest::TearDown();
        if (!input)
            return;
        input->OnKeyUp(EngineKey::Shift);
        input->OnKeyUp(EngineKey::E);
        GameIO::XBoxController::ClearAll();
        GameIO::XBoxController::SetXInputFunctions(nullptr, nullptr);
        // The input manager lets the stand-in's pad go at its next poll.
        EnterState(GameScene::kStateNameEntry);
        PlayGameFrames(1, kExactFrame);
        FlushFrameEnd();
        FlushFrameEnd();
    }
};
}   // namespace

// No pad at the round's start; then one is plugged in with its left stick fully forward: from the
// next frame on the player walks 5 / 32 units a frame, and a press and release of Start abandons
// the round as Enter does.
TEST_F(PlayerPadTest, APadPluggedInAfterTheStartWalksThePlayerAndItsStartWorks)
{
    PlayGameFrames(2, kExactFrame);
    const XMFLOAT3 start = player->GetWorldPosition();
    EXPECT_EQ(input->GetXBoxController(), nullptr);

    g_pad.connected = true;
    g_pad.state.sThumbLY = 32767;
    PlayGameFrames(4, kExactFrame);
    ASSERT_NE(input->GetXBoxController(), nullptr);
    const XMFLOAT3 walked = player->GetWorldPosition();
    EXPECT_NEAR(walked.z - start.z, 4 * 5.0 * kExactFrame, 1e-4);
    EXPECT_NEAR(walked.x - start.x, 0.0f, 1e-4f);
    EXPECT_TRUE(player->IsMoving());

    g_pad.state.sThumbLY = 0;
    g_pad.state.wButtons = kStart;
    PlayGameFrames(1, kExactFrame);
    EXPECT_EQ(scene->GetState(), GameScene::kStatePlaying);
    g_pad.state.wButtons = 0;
    PlayGameFrames(1, kExactFrame);
    EXPECT_EQ(scene->GetState(), GameScene::kStateCountdown);
}

// At the name prompt, letters typed on the keyboard while Start is down, then Start let go: the
// round starts under the name those letters make, not the one the prompt showed.
TEST_F(PlayerPadTest, StartTakesTheNameTypedBeforeIt)
{
    g_pad.connected = true;
    EnterState(GameScene::kStateNameEntry);
    player->GetInterface()->ShowNamePrompt(L"Valiant Quillbarrow");
    PlayGameFrames(1, kExactFrame);
    g_pad.state.wButtons = kStart;
    PlayGameFrames(1, kExactFrame);

    TypeKeys("ZED");
    g_pad.state.wButtons = 0;
    PlayGameFrames(1, kExactFrame);
    EXPECT_EQ(scene->GetState(), GameScene::kStateCountdown);
    EXPECT_EQ(player->GetName(), L"zed");
}

namespace
{
enum class Skill
{
    Dash,
    Whirl,
};

enum class PadInput
{
    StartReleased,       // Start pressed in one frame, released in the next: the round is abandoned
    TriggerPulled,       // the right trigger pulled: a shuriken is thrown
    OtherShoulderHeld,   // the other skill's shoulder pressed and held: nothing, also after the skill
};

struct PadCase
{
    const char* name;
    Skill skill;
    PadInput pad;
};

void PrintTo(const PadCase& c, std::ostream* os)
{
    *os << c.name;
}

class PadDuringASkill : public PlayerPadTest, public ::testing::WithParamInterface<PadCase>
{
protected:
    bool SkillRuns(Skill skill)
    {
        PlayerWeapons* weapons = player->GetWeapons();
        return skill == Skill::Dash ? weapons->GetDash()->IsActive() : weapons->GetWhirl()->IsActive();
    }
};
}   // namespace

TEST_P(PadDuringASkill, IsReadAfresh)
{
    const PadCase& c = GetParam();
    g_pad.connected = true;
    PlayGameFrames(1, kExactFrame);
    ASSERT_NE(input->GetXBoxController(), nullptr);

    // The skill starts from the keyboard; the pad's first press comes in its second frame.
    const int32_t key = c.skill == Skill::Dash ? EngineKey::Shift : EngineKey::E;
    input->OnKeyDown(key);
    input->OnKeyUp(key);
    const int32_t action = c.skill == Skill::Dash ? Player::kActionDash : Player::kActionWhirl;
    ASSERT_EQ(player->GetActionState(), action);
    PlayGameFrames(1, kExactFrame);
    ASSERT_TRUE(SkillRuns(c.skill));

    switch (c.pad)
    {
    case PadInput::StartReleased:
        g_pad.state.wButtons = kStart;
        PlayGameFrames(1, kExactFrame);
        ASSERT_EQ(player->GetActionState(), action);
        g_pad.state.wButtons = 0;
        PlayGameFrames(1, kExactFrame);
        EXPECT_EQ(scene->GetState(), GameScene::kStateCountdown);
        break;
    case PadInput::TriggerPulled:
        ASSERT_EQ(CountPlayerShurikens(), 0);
        g_pad.state.bRightTrigger = 255;
        PlayGameFrames(1, kExactFrame);
        EXPECT_EQ(player->GetActionState(), action);
        EXPECT_EQ(CountPlayerShurikens(), 1);
        g_pad.state.bRightTrigger = 0;
        break;
    case PadInput::OtherShoulderHeld:
    {
        const WORD other = c.skill == Skill::Dash ? kRightShoulder : kLeftShoulder;
        const Skill otherSkill = c.skill == Skill::Dash ? Skill::Whirl : Skill::Dash;
        g_pad.state.wButtons = other;
        PlayGameFrames(1, kExactFrame);
        ASSERT_EQ(player->GetActionState(), action);
        // Held through the end of the skill and well beyond: never a new press.
        for (int frame = 0; frame < 32; ++frame)
        {
            PlayGameFrames(1, kExactFrame);
            EXPECT_FALSE(SkillRuns(otherSkill)) << "frame " << frame;
        }
        EXPECT_EQ(player->GetActionState(), Player::kActionIdle);
        // Released and pressed again: the other skill starts.
        g_pad.state.wButtons = 0;
        PlayGameFrames(1, kExactFrame);
        g_pad.state.wButtons = other;
        PlayGameFrames(1, kExactFrame);
        EXPECT_TRUE(SkillRuns(otherSkill));
        g_pad.state.wButtons = 0;
        break;
    }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PadDuringASkill,
    ::testing::Values(PadCase{"StartDuringADash", Skill::Dash, PadInput::StartReleased},
                      PadCase{"StartDuringAWhirl", Skill::Whirl, PadInput::StartReleased},
                      PadCase{"TriggerDuringADash", Skill::Dash, PadInput::TriggerPulled},
                      PadCase{"TriggerDuringAWhirl", Skill::Whirl, PadInput::TriggerPulled},
                      PadCase{"WhirlShoulderHeldThroughADash", Skill::Dash, PadInput::OtherShoulderHeld},
                      PadCase{"DashShoulderHeldThroughAWhirl", Skill::Whirl, PadInput::OtherShoulderHeld}),
    [](const ::testing::TestParamInfo<PadCase>& info) { return std::string(info.param.name); });
