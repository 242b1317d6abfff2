// The name prompt and the round HUD of the player's interface, read back from the labels and images
// of its two layers, with the engine clock stepped by hand.
#include "GameTestEnvironment.h"

#include "game/BarGUI.h"
#include "game/GUISkill.h"
#include "game/GameScene.h"
#include "game/Player.h"
#include "game/PlayerInterface.h"
#include "game/ScoringSystem.h"
#include "scene/GUILabel.h"
#include "scene/GUILayer.h"
#include "scene/GUITexture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace DirectX;

namespace
{
class PlayerInterfaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene = StartGameScene();
        ASSERT_NE(scene, nullptr);
        player = scene->GetPlayer();
        hud = player->GetInterface();
        ASSERT_NE(hud, nullptr);
        ASSERT_NE(hud->GetMenuLayer(), nullptr);
    }

    GameScene* scene = nullptr;
    Player* player = nullptr;
    PlayerInterface* hud = nullptr;
};

struct TypingCase
{
    const char* name;
    std::vector<std::wstring> frames;   // typed text of successive frames ("!" is a Backspace)
    std::wstring expected;
};

void PrintTo(const TypingCase& c, std::ostream* os) { *os << c.name; }

class NameTyping : public PlayerInterfaceTest, public ::testing::WithParamInterface<TypingCase>
{
};

TEST_P(NameTyping, PromptNameAfterTheFrames)
{
    const TypingCase& c = GetParam();
    hud->ShowNamePrompt(L"Valiant Quillbarrow");
    EXPECT_EQ(hud->GetNameLabel()->color.x, 0.3f);   // grey until the first key
    for (const std::wstring& typed : c.frames)
        hud->ApplyTypedText(typed);
    EXPECT_EQ(hud->GetEnteredName(), c.expected);
    if (!c.frames.empty())
    {
        EXPECT_EQ(hud->GetNameLabel()->color.x, 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, NameTyping,
    ::testing::Values(TypingCase{"NothingTypedKeepsTheShownName", {}, L"Valiant Quillbarrow"},
                      TypingCase{"FourLettersReplaceTheShownName", {L"K", L"i", L"r", L"a"}, L"Kira"},
                      TypingCase{"TwoBackspacesLeaveTheFirstTwo", {L"Kira", L"!", L"!"}, L"Ki"},
                      TypingCase{"FirstBackspaceEmptiesTheName", {L"!"}, L""},
                      TypingCase{"FirstBackspacesThenLetters", {L"!!Bo"}, L"Bo"},
                      TypingCase{"BackspaceOnAnEmptyNameIsHarmless", {L"!", L"!!", L"x"}, L"x"},
                      TypingCase{"LongNameCutTo25", {L"abcdefghijklmnopqrstuvwxyz"}, L"abcdefghijklmnopqrstuvwxy"},
                      TypingCase{"AppendingStopsAt25", {L"abcdefghijklmnopqrstuvwx", L"YZ"},
                                 L"abcdefghijklmnopqrstuvwxY"}),
    [](const ::testing::TestParamInfo<TypingCase>& info) { return std::string(info.param.name); });
}   // namespace

TEST_F(PlayerInterfaceTest, NamePromptTextsAndTheTooShortMessage)
{
    EnterState(GameScene::kStateNameEntry);
    hud->ShowNamePrompt(L"Ann");
    Step(0.01);
    EXPECT_FALSE(hud->GetMenuLayer()->IsHidden());
    EXPECT_TRUE(hud->GetHUDLayer()->IsHidden());
    EXPECT_EQ(hud->GetTitle()->text, L"What is your Name Hero?");
    EXPECT_EQ(hud->GetFooter()->text, L"Input your name, Press Enter once you are finished...");
    EXPECT_EQ(hud->GetKeyList()->text, L"Instructions:\n\n\nW,A,S,D:\nLMB:\nRMB:\nShift:\nE:");
    EXPECT_EQ(hud->GetInstructions()->text,
              L"Fill the zorvat bar as fast as possible!\nThe faster you are, the higher you score!\n\nMove\nMelee "
              L"Attack\nShuriken\nDash\nWhirl");
    EXPECT_EQ(hud->GetSubtitle()->text, L"");
    EXPECT_EQ(hud->GetVersionLabel()->text, L"ver. 0.1.0 Normal");

    // Two characters are refused with the message; a prompt opened again starts without it.
    hud->ShowNamePrompt(L"Al");
    scene->OnEnterPressed();
    EXPECT_EQ(scene->GetState(), GameScene::kStateNameEntry);
    Step(0.01);
    EXPECT_EQ(hud->GetMessage()->text, L"Please input at least 3 characters!");
    hud->ShowNamePrompt(L"Alana");
    EXPECT_EQ(hud->GetMessage()->text, L"");
    Step(0.01);
    EXPECT_EQ(hud->GetMessage()->text, L"");
    EXPECT_FALSE(hud->IsNameTooShort());
}

// The refusal lasts until the typed name has three characters; the round it starts and every
// later prompt show no message.
TEST_F(PlayerInterfaceTest, TheTooShortMessageGoesOnceTheNameIsValid)
{
    EnterState(GameScene::kStateNameEntry);
    hud->ShowNamePrompt(L"Valiant Quillbarrow");
    hud->ApplyTypedText(L"Ky");
    scene->OnEnterPressed();
    Step(0.01);
    EXPECT_EQ(hud->GetMessage()->text, L"Please input at least 3 characters!");
    hud->ApplyTypedText(L"!");   // one character: still refused
    Step(0.01);
    EXPECT_EQ(hud->GetMessage()->text, L"Please input at least 3 characters!");
    hud->ApplyTypedText(L"ra");   // "Kra": valid
    EXPECT_EQ(hud->GetMessage()->text, L"");
    EXPECT_FALSE(hud->IsNameTooShort());
    Step(0.01);
    EXPECT_EQ(hud->GetMessage()->text, L"");

    scene->OnEnterPressed();
    EXPECT_EQ(scene->GetState(), GameScene::kStateCountdown);
    EnterState(GameScene::kStateGameOver);
    scene->OnEnterPressed();   // back to the name prompt
    ASSERT_EQ(scene->GetState(), GameScene::kStateNameEntry);
    Step(0.01);
    EXPECT_EQ(hud->GetEnteredName(), L"Kra");
    EXPECT_EQ(hud->GetMessage()->text, L"");
}

TEST_F(PlayerInterfaceTest, CountdownAndRoundHud)
{
    EnterState(GameScene::kStateCountdown);
    Step(0.5);
    EXPECT_TRUE(hud->GetMenuLayer()->IsHidden());
    EXPECT_FALSE(hud->GetHUDLayer()->IsHidden());
    // The HUD updates before the player counts the frame down: it shows the time left at the
    // frame's start, rounded up.
    EXPECT_EQ(hud->GetCountdownLabel()->text, L"3");   // 3.0
    EXPECT_FALSE(hud->GetCrosshair()->IsVisible());
    Step(0.7);
    EXPECT_EQ(hud->GetCountdownLabel()->text, L"3");   // 2.5
    Step(1.0);
    EXPECT_EQ(hud->GetCountdownLabel()->text, L"2");   // 1.8
    Step(0.01);
    EXPECT_EQ(hud->GetCountdownLabel()->text, L"1");   // 0.8

    EnterState(GameScene::kStatePlaying);
    // The pool truncated: 7.9 shows 7 and fills 7 / 150 (the shipped threshold) of 400 pixels.
    player->GetScoring()->SpendPoints(player->GetScoring()->GetPoints() - 7.9f);
    Step(0.0);
    EXPECT_EQ(hud->GetMeterLabel()->text, L"7");
    EXPECT_EQ(hud->GetMeterBar()->GetFill()->size.x, 18.0f);
    EXPECT_EQ(hud->GetCountdownLabel()->text, L"");
    EXPECT_TRUE(hud->GetCrosshair()->IsVisible());
    // Horizontal bar at (0.5, 0.05), 400 x 30 on the HUD layer, 1920 x 1080 layout units in the
    // 1600 x 900 window: label at x = 1920 * 0.5 + 200 + 50, y = (1 - 0.05) * 1080 - 30.
    EXPECT_FLOAT_EQ(hud->GetMeterLabel()->position.x, 1210.0f);
    EXPECT_FLOAT_EQ(hud->GetMeterLabel()->position.y, 996.0f);
}

TEST_F(PlayerInterfaceTest, SkillIconFromItsSettings)
{
    // The 1600 x 900 window holds the HUD's 1920 x 1080 design.
    const XMFLOAT2 layer = hud->GetHUDLayer()->GetSize();
    ASSERT_EQ(layer.x, 1920.0f);
    ASSERT_EQ(layer.y, 1080.0f);
    // The icon stays on the HUD for the rest of the process and keeps reading the timer.
    static float timer;
    timer = 2.0f;
    hud->AddSkillIcon(L"Whirl", &timer, 4.0f);
    GUISkill* icon = hud->GetSkillIcons().back();
    // "GUI.Whirl": position (0.36, 0.1) relative, 80 x 80, caption "E", ready marker 60 pixels
    // from the centre at 90 degrees: offset (60, 0) -> (60 / 1920 + 0.5, 0.5).
    EXPECT_FLOAT_EQ(icon->GetIcon()->position.x, 0.36f);
    EXPECT_FLOAT_EQ(icon->GetIcon()->size.x, 80.0f);
    EXPECT_EQ(icon->GetCaption()->text, L"E");
    ASSERT_NE(icon->GetCenterMarker(), nullptr);
    EXPECT_FLOAT_EQ(icon->GetCenterMarker()->position.x, 0.53125f);
    EXPECT_NEAR(icon->GetCenterMarker()->position.y, 0.5f, 1e-6f);

    // Half the cooldown left: half the cover, once the HUD updates.
    EnterState(GameScene::kStatePlaying);
    Step(0.0);
    EXPECT_FLOAT_EQ(icon->GetOverlay()->size.y, 40.0f);
    EXPECT_FALSE(icon->GetCenterMarker()->IsVisible());
    timer = -0.1f;
    Step(0.0);
    EXPECT_FLOAT_EQ(icon->GetOverlay()->size.y, 0.0f);
    EXPECT_TRUE(icon->GetCenterMarker()->IsVisible());
}

TEST_F(PlayerInterfaceTest, OverlaysShowAndARestartHidesThem)
{
    hud->ShowDashOverlay();
    hud->ShowWhirlOverlay();
    hud->ShowSwordOverlay();
    EXPECT_TRUE(hud->GetDashOverlay()->IsVisible());
    EXPECT_TRUE(hud->GetWhirlOverlay()->IsVisible());
    EXPECT_TRUE(hud->GetSwordOverlay()->IsVisible());
    EXPECT_FLOAT_EQ(hud->GetSwordOverlay()->lifetime, 1.5f);
    EXPECT_FLOAT_EQ(hud->GetDashOverlay()->fadeInTime, 0.5625f);
    EnterState(GameScene::kStateCountdown);
    EXPECT_FALSE(hud->GetDashOverlay()->IsVisible());
    EXPECT_FALSE(hud->GetWhirlOverlay()->IsVisible());
    EXPECT_FALSE(hud->GetSwordOverlay()->IsVisible());
}
