// Keys that reach the game between two of its updates, as a quick typist's keys do at a low frame
// rate, take effect in the order they were pressed: Enter commits the name typed before it, with
// its Backspaces; the keys after an end screen's Enter go into the prompt it opens; a dash pressed
// after a walking key goes that key's way; and a right click let go before the next update throws.
// The keys arrive as the window's messages, through the input manager, with no update between them.
#include "GameTestEnvironment.h"

#include "core/InputManager.h"
#include "game/GameScene.h"
#include "game/Player.h"
#include "game/PlayerInterface.h"
#include "game/Projectile.h"
#include "scene/GUILabel.h"
#include "scene/GameObjectManager.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

using namespace DirectX;

namespace
{
const wchar_t* const kPlaceholder = L"Valiant Quillbarrow";

class KeyOrderTest : public GameSceneTest
{
protected:
    // The name prompt showing the placeholder, which is also the player's name, after a frame.
    void OpenPrompt()
    {
        EnterState(GameScene::kStateNameEntry);
        player->GetInterface()->ShowNamePrompt(kPlaceholder);
        player->CommitName();
        ASSERT_EQ(player->GetName(), kPlaceholder);
        Step(kExactFrame);
    }
};

struct NameKeysCase
{
    const char* name;
    bool fromEndScreen;       // the keys start on the win screen instead of the prompt
    const char* earlierKeys;  // typed in the frame before, read by its update
    const char* keys;         // typed after that update, before the next
    int state;                // the round state once the keys are in
    const wchar_t* label;     // the name the prompt shows then
};

void PrintTo(const NameKeysCase& c, std::ostream* os)
{
    *os << c.name;
}

class NameKeys : public KeyOrderTest, public ::testing::WithParamInterface<NameKeysCase>
{
};
}   // namespace

TEST_P(NameKeys, EnterTakesTheNameTypedBeforeIt)
{
    const NameKeysCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenPrompt());
    if (c.fromEndScreen)
    {
        EnterState(GameScene::kStateWon);
        Step(kExactFrame);
    }
    TypeKeys(c.earlierKeys);
    Step(kExactFrame);
    TypeKeys(c.keys);

    EXPECT_EQ(scene->GetState(), c.state);
    PlayerInterface* hud = player->GetInterface();
    EXPECT_EQ(hud->GetEnteredName(), c.label);
    if (c.state == GameScene::kStateCountdown)
    {
        EXPECT_EQ(player->GetName(), c.label);
        return;
    }
    // Refused: the next frame shows the message and leaves the name as it was typed.
    Step(kExactFrame);
    EXPECT_EQ(scene->GetState(), GameScene::kStateNameEntry);
    EXPECT_EQ(hud->GetMessage()->text, L"Please input at least 3 characters!");
    EXPECT_EQ(hud->GetEnteredName(), c.label);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NameKeys,
    ::testing::Values(NameKeysCase{"NameAndEnter", false, "", "ZED\r", GameScene::kStateCountdown, L"zed"},
                      NameKeysCase{"TwoLettersAndEnter", false, "", "KY\r", GameScene::kStateNameEntry, L"ky"},
                      NameKeysCase{"BackspaceAndALetterBeforeEnter", false, "", "ZEX\bD\r",
                                   GameScene::kStateCountdown, L"zed"},
                      NameKeysCase{"NameOverTwoFrames", false, "ZE", "D\r", GameScene::kStateCountdown, L"zed"},
                      NameKeysCase{"BackspaceOverTwoFrames", false, "ZEX", "\bD\r", GameScene::kStateCountdown,
                                   L"zed"},
                      NameKeysCase{"EndScreenEnterThenNameAndEnter", true, "", "\rZED\r",
                                   GameScene::kStateCountdown, L"zed"},
                      NameKeysCase{"KeysOnTheEndScreenStayOutOfTheName", true, "Q", "Q\rZED\r",
                                   GameScene::kStateCountdown, L"zed"}),
    [](const ::testing::TestParamInfo<NameKeysCase>& info) { return std::string(info.param.name); });

// D (strafe right) and then Shift, both let go before the update: the dash runs to the right.
TEST_F(KeyOrderTest, ADashPressedAfterAWalkingKeyGoesThatKeysWay)
{
    EnterState(GameScene::kStatePlaying);
    SetGameTimeScale(1.0f);
    RunGameFrames(1, 0.0f);
    SetMeter(player, 50.0f);
    const XMFLOAT3 start = player->GetWorldPosition();
    XMFLOAT3 right;
    XMStoreFloat3(&right, XMVector3Rotate(XMVectorSet(1, 0, 0, 0), XMLoadFloat4(&player->GetWorldRotation())));

    input->OnWindowMessage(WM_KEYDOWN, 'D', 0);
    input->OnWindowMessage(WM_KEYDOWN, VK_SHIFT, 0);
    input->OnWindowMessage(WM_KEYUP, VK_SHIFT, 0);
    input->OnWindowMessage(WM_KEYUP, 'D', 0);
    ASSERT_EQ(player->GetActionState(), Player::kActionDash);
    for (int frames = 0; player->GetActionState() == Player::kActionDash && frames < 160; ++frames)
        RunGameFrames(1, static_cast<float>(kExactFrame));

    const XMFLOAT3 end = player->GetWorldPosition();
    const float alongRight = (end.x - start.x) * right.x + (end.z - start.z) * right.z;
    // The dash's 10 units (its last frame moves a full step too); the player does not walk while D
    // is up.
    EXPECT_GE(alongRight, 10.0f);
    EXPECT_LT(alongRight, 11.0f);
}

// A right click that begins and ends between two updates throws one shuriken.
TEST_F(KeyOrderTest, ARightClickLetGoBeforeTheUpdateThrows)
{
    EnterState(GameScene::kStatePlaying);
    SetGameTimeScale(1.0f);
    RunGameFrames(1, 0.0f);
    SetMeter(player, 50.0f);
    ASSERT_EQ(CountPlayerShurikens(), 0);

    input->OnWindowMessage(WM_RBUTTONDOWN, 0, 0);
    input->OnWindowMessage(WM_RBUTTONUP, 0, 0);
    RunGameFrames(1, static_cast<float>(kExactFrame));
    EXPECT_EQ(CountPlayerShurikens(), 1);
    // One click, one shuriken: the next frames throw no more.
    RunGameFrames(20, static_cast<float>(kExactFrame));
    EXPECT_EQ(CountPlayerShurikens(), 1);

    for (GameObject* object : manager->GetObjects())
        if (dynamic_cast<Projectile*>(object))
            object->Destroy();
    FlushFrameEnd();
}
