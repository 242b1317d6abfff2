// The round state machine of the game scene, driven through its inputs (Enter, the countdown, the
// round's end) with the engine clock stepped by hand.
#include "GameTestEnvironment.h"

#include "core/MyTime.h"
#include "game/GameScene.h"
#include "game/HitIndicator.h"
#include "game/Player.h"
#include "game/PlayerInterface.h"
#include "game/ScoringSystem.h"
#include "scene/GUITexture.h"
#include "scene/GameObject.h"

#include <gtest/gtest.h>

#include <string>

using namespace DirectX;

namespace
{
// Short names for the scene's state constants, used by the transition table below.
constexpr int kNameEntry = GameScene::kStateNameEntry;
constexpr int kPlaying = GameScene::kStatePlaying;
constexpr int kWon = GameScene::kStateWon;
constexpr int kGameOver = GameScene::kStateGameOver;
constexpr int kCountdown = GameScene::kStateCountdown;

// Each test gets a started game scene and its player; SetUp stops the test if the player has no
// interface, since every test reads the HUD.
class RoundStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene = StartGameScene();
        ASSERT_NE(scene, nullptr);
        player = scene->GetPlayer();
        ASSERT_NE(player->GetInterface(), nullptr);
    }

    // The global clock's scale, which the scene's transitions set: 0 on the menus and during the
    // countdown, 1 in play.
    float TimeScale() const { return MyTime::Instance()->timeScale; }

    GameScene* scene = nullptr;
    Player* player = nullptr;
};

enum class Event
{
    Enter,           // Enter pressed, with the prompt's name
    CountdownOver,   // three seconds of frames
    RoundWon,        // the meter reaches the threshold, then the round-end delay passes
    RoundLost,       // the meter runs empty, then the round-end delay passes
};

// One row of the transition table: the state forced first, the event applied, the name put in the
// prompt before the event, and the state and time scale expected afterwards.
struct TransitionCase
{
    const char* name;
    int from;
    Event event;
    const wchar_t* promptName;
    int expectedState;
    float expectedTimeScale;
};

// Lets gtest name a failing case by its name rather than printing its bytes.
void PrintTo(const TransitionCase& c, std::ostream* os)
{
    *os << c.name;
}

class RoundTransitions : public RoundStateTest, public ::testing::WithParamInterface<TransitionCase>
{
};

TEST_P(RoundTransitions, EventLeadsToStateAndTimeScale)
{
    const TransitionCase& c = GetParam();
    // The prompt name is set on every row, including rows whose event is not Enter.
    EnterState(c.from);
    player->GetInterface()->ShowNamePrompt(c.promptName);
    switch (c.event)
    {
    case Event::Enter:
        scene->OnEnterPressed();
        break;
    case Event::CountdownOver:
        StepFor(3.0, 0.25);
        break;
    // Adding the full threshold on top of the starting meter crosses it. One 0.1 s frame registers
    // the win, then 2.5 s of frames outlasts the round-end delay.
    case Event::RoundWon:
        player->AddPoints(player->GetWinThreshold());
        Step(0.1);
        StepFor(2.5, 0.1);
        break;
    // Spending every point empties the meter at once; 2.5 s of frames then outlasts the round-end
    // delay.
    case Event::RoundLost:
        player->SpendPoints(player->GetPoints());
        StepFor(2.5, 0.1);
        break;
    }
    EXPECT_EQ(scene->GetState(), c.expectedState);
    EXPECT_EQ(TimeScale(), c.expectedTimeScale);
}

// Each test is named after its row. The row starting in state 7 checks that Enter leaves a state
// the scene does not know unchanged.
INSTANTIATE_TEST_SUITE_P(
    Table, RoundTransitions,
    ::testing::Values(TransitionCase{"NameOfThreeStartsCountdown", kNameEntry, Event::Enter, L"Zed", kCountdown, 0.0f},
                      TransitionCase{"NameOfTwoStays", kNameEntry, Event::Enter, L"Ze", kNameEntry, 0.0f},
                      TransitionCase{"EmptyNameStays", kNameEntry, Event::Enter, L"", kNameEntry, 0.0f},
                      TransitionCase{"EnterInCountdownRestartsIt", kCountdown, Event::Enter, L"Zed", kCountdown, 0.0f},
                      TransitionCase{"EnterWhilePlayingAbandons", kPlaying, Event::Enter, L"Zed", kCountdown, 0.0f},
                      TransitionCase{"EnterOnWinScreen", kWon, Event::Enter, L"Zed", kNameEntry, 0.0f},
                      TransitionCase{"EnterOnGameOverScreen", kGameOver, Event::Enter, L"Zed", kNameEntry, 0.0f},
                      TransitionCase{"UnknownStateIgnoresEnter", 7, Event::Enter, L"Zed", 7, 0.0f},
                      TransitionCase{"CountdownEndsInPlay", kCountdown, Event::CountdownOver, L"Zed", kPlaying, 1.0f},
                      TransitionCase{"WinOpensWinScreen", kPlaying, Event::RoundWon, L"Zed", kWon, 0.0f},
                      TransitionCase{"LossOpensGameOver", kPlaying, Event::RoundLost, L"Zed", kGameOver, 0.0f}),
    [](const ::testing::TestParamInfo<TransitionCase>& info) { return std::string(info.param.name); });

// A two-letter name is flagged as too short but still stored. Then "Kira" replaces the shown name,
// and "!!n" erases "ra" and types n, giving "Kin", which starts the countdown.
TEST_F(RoundStateTest, NameEntryTakesTheTypedNameAndFlagsShortOnes)
{
    EnterState(kNameEntry);
    PlayerInterface* hud = player->GetInterface();
    hud->ShowNamePrompt(L"Ab");
    scene->OnEnterPressed();
    EXPECT_TRUE(hud->IsNameTooShort());
    EXPECT_EQ(player->GetName(), L"Ab");

    hud->ShowNamePrompt(L"Valiant Quillbarrow");
    hud->ApplyTypedText(L"Kira");   // the first text replaces the shown name
    hud->ApplyTypedText(L"!!n");    // two Backspaces, then a letter
    scene->OnEnterPressed();
    EXPECT_EQ(player->GetName(), L"Kin");
    EXPECT_EQ(scene->GetState(), kCountdown);
}

// Leaving the game-over screen returns to name entry without advancing the elapsed time, and the
// time scale stays 0.
TEST_F(RoundStateTest, EnterOnAnEndScreenDoesNotRestartTime)
{
    EnterState(kGameOver);
    Step(0.5);
    const float elapsed = MyTime::Instance()->GetElapsedTime();
    ASSERT_GT(elapsed, 0.0f);
    scene->OnEnterPressed();
    EXPECT_EQ(scene->GetState(), kNameEntry);
    EXPECT_EQ(MyTime::Instance()->GetElapsedTime(), elapsed);
    EXPECT_EQ(TimeScale(), 0.0f);
}

// Step advances the unscaled clock, so the countdown falls 3, 2, 0.5, 0 while deltaTime stays 0.
// At 0, play starts with scale 1 and the countdown is reset to 3.
TEST_F(RoundStateTest, CountdownRunsOnTheUnscaledClockForThreeSeconds)
{
    EnterState(kCountdown);
    EXPECT_EQ(player->GetCountdown(), 3.0f);
    EXPECT_EQ(TimeScale(), 0.0f);
    Step(1.0);
    EXPECT_EQ(MyTime::Instance()->deltaTime, 0.0);   // game time stands still meanwhile
    EXPECT_EQ(player->GetCountdown(), 2.0f);
    Step(1.5);
    EXPECT_EQ(player->GetCountdown(), 0.5f);
    EXPECT_EQ(scene->GetState(), kCountdown);
    Step(0.5);
    EXPECT_EQ(scene->GetState(), kPlaying);
    EXPECT_EQ(TimeScale(), 1.0f);
    EXPECT_EQ(player->GetCountdown(), 3.0f);   // restored by the restart

    // Enter during a countdown starts it again from 3 s.
    EnterState(kCountdown);
    // After 2 s the countdown reads 1; Enter must put it back to 3.
    Step(2.0);
    scene->OnEnterPressed();
    EXPECT_EQ(scene->GetState(), kCountdown);
    EXPECT_EQ(player->GetCountdown(), 3.0f);
}

// "Zorvat.InitialPool" 10 and "Zorvat.LossPerSecond" 1 (the shipped values), no enemies.
TEST_F(RoundStateTest, MeterDrainsOnePerSecondAndTheRoundIsLostAfterTenSeconds)
{
    // The meter starts at 10 and drains one point per second: after 9 s of 0.5 s frames it is 1,
    // and after one more second it is 0 and the round is lost.
    EnterState(kPlaying);
    EXPECT_EQ(player->GetPoints(), 10.0f);
    StepFor(9.0, 0.5);
    EXPECT_EQ(player->GetPoints(), 1.0f);
    EXPECT_FALSE(player->IsRoundOver());
    EXPECT_EQ(player->GetInterface()->GetTimeText(), L"Time: 9.00");

    StepFor(1.0, 0.5);
    EXPECT_EQ(player->GetPoints(), 0.0f);
    EXPECT_TRUE(player->IsRoundOver());
    EXPECT_FALSE(player->HasWon());
    EXPECT_TRUE(player->GetInterface()->IsTimeFrozen());
    EXPECT_EQ(player->GetInterface()->GetTimeText(), L"Time: 10.00");

    // Slow motion: delay 2 s and slow factor 0.2 give 0.1 one second after the loss.
    Step(1.0);
    // EXPECT_FLOAT_EQ is used because the slow-motion scale is computed and need not be exactly
    // 0.1.
    EXPECT_FLOAT_EQ(TimeScale(), 0.1f);
    EXPECT_EQ(scene->GetState(), kPlaying);
    // The scaled clock runs on past 10 s while the shown time stays frozen at the moment of the
    // loss.
    EXPECT_GT(MyTime::Instance()->GetTotalScaledTime(), 10.0f);
    EXPECT_EQ(player->GetInterface()->GetTimeText(), L"Time: 10.00");

    // The loss came at 10 s; 1 + 1.5 s later, at 12.5 s, the 2 s round-end delay is over, so game
    // over follows.
    Step(1.5);
    EXPECT_EQ(scene->GetState(), kGameOver);
    EXPECT_EQ(TimeScale(), 0.0f);
    EXPECT_EQ(player->GetInterface()->GetTimeText(), L"Time: 10.00");
}

TEST_F(RoundStateTest, MeterAtTheThresholdWinsAndTheDrainOfThatFrameCannotLose)
{
    EnterState(kPlaying);
    const float threshold = player->GetWinThreshold();
    ASSERT_EQ(threshold, 150.0f);

    // Just below the threshold: no win.
    player->AddPoints(threshold - 10.0f - 0.5f);
    Step(0.25);
    EXPECT_FALSE(player->IsRoundOver());
    // The sum is 10 + (threshold − 10.5) = threshold − 0.5, and the frame's 0.25 s drain leaves
    // threshold − 0.75.
    EXPECT_EQ(player->GetPoints(), threshold - 0.75f);

    // This brings the meter exactly to the threshold, which counts as a win.
    player->AddPoints(0.75f);
    Step(0.25);
    EXPECT_TRUE(player->IsRoundOver());
    EXPECT_TRUE(player->HasWon());
    EXPECT_EQ(player->GetPoints(), threshold - 0.25f);   // the drain of the winning frame still ran
    // A score of 0.5 matches the two 0.25 s frames played.
    EXPECT_EQ(player->GetScoring()->GetOwnEntry().score, 0.5f);

    // Emptying the meter now loses nothing.
    player->SpendPoints(1000.0f);
    EXPECT_TRUE(player->HasWon());
}

// Counts the restarts that reach the player's components.
class ResetProbe : public Component<GameObject>
{
public:
    // Counts each Reset call, so a restart that resets the components twice, or not at all, shows
    // up.
    explicit ResetProbe(ComponentOwner<GameObject>* owner) : Component<GameObject>(owner) {}
    void Reset() override { ++resets; }
    int resets = 0;
};

TEST_F(RoundStateTest, RestartRestoresTheRoundOnceAndWhole)
{
    // Added before the round starts, so the restart below reaches it.
    ResetProbe* probe = player->AddComponent<ResetProbe>();
    EnterState(kPlaying);
    player->SpendPoints(6.5f);
    player->SetPosition(4.0f, 3.0f, -2.0f);
    // Every piece of state the restart must clear is moved off its default first: meter, position,
    // a 45° yaw, a 30° head pitch, a sword swing and a hit from behind.
    player->SetRotation(XMFLOAT4(0.0f, 0.38268343f, 0.0f, 0.9238795f));
    player->GetHead()->SetRotation(XMFLOAT4(0.25881904f, 0.0f, 0.0f, 0.9659258f));
    player->SetActionState(Player::kActionSwordSwing);
    player->TakeHit(XMFLOAT3(0.0f, 1.0f, -10.0f));
    ASSERT_TRUE(player->GetBackIndicator()->GetImage()->IsVisible());

    const int before = probe->resets;
    scene->OnEnterPressed();   // abandons the round
    // Exactly one Reset per restart.
    EXPECT_EQ(probe->resets, before + 1);
    EXPECT_EQ(player->GetPoints(), 10.0f);   // "Zorvat.InitialPool"
    EXPECT_EQ(player->GetCountdown(), 3.0f);
    EXPECT_FALSE(player->IsRoundOver());
    EXPECT_FALSE(player->GetInterface()->IsTimeFrozen());
    EXPECT_EQ(player->GetActionState(), Player::kActionIdle);
    const XMFLOAT3 position = player->GetPosition();
    EXPECT_EQ(position.x, 0.0f);
    EXPECT_EQ(position.y, 1.0f);
    EXPECT_EQ(position.z, 0.0f);
    EXPECT_EQ(player->GetRotation().w, 1.0f);
    EXPECT_EQ(player->GetHead()->GetRotation().w, 1.0f);
    EXPECT_FALSE(player->GetBackIndicator()->GetImage()->IsVisible());
    EXPECT_FALSE(player->GetLeftIndicator()->GetImage()->IsVisible());
    // The probe is detached before the test ends, so it does not stay on the player.
    player->RemoveComponent(probe);
}
}   // namespace
