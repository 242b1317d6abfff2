// The Zorvat meter's arithmetic, its watch text and the player's rules around it at a round's end.
#include "GameTestEnvironment.h"

#include "game/GameScene.h"
#include "game/Player.h"
#include "game/ScoringSystem.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Fixture that takes a scene from StartGameScene and keeps its player and scoring system; setup
// stops the test if the scene or scoring is missing.
class ZorvatMeterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene = StartGameScene();
        ASSERT_NE(scene, nullptr);
        player = scene->GetPlayer();
        scoring = player->GetScoring();
        ASSERT_NE(scoring, nullptr);
    }

    GameScene* scene = nullptr;
    Player* player = nullptr;
    ScoringSystem* scoring = nullptr;
};

// One spend row: the pool set first, the cost, and the expected CanSpend answer, SpendPoints
// return value and pool afterwards.
struct SpendCase
{
    const char* name;
    float pool;
    float cost;
    bool canSpend;
    float returned;
    float poolAfter;
};

// Makes gtest print a row by its name alone in failure output.
void PrintTo(const SpendCase& c, std::ostream* os)
{
    *os << c.name;
}

class MeterSpend : public ZorvatMeterTest, public ::testing::WithParamInterface<SpendCase>
{
};

TEST_P(MeterSpend, SpendingNeverGoesBelowZero)
{
    const SpendCase& c = GetParam();
    // Spending outside a running round, so that ending a round plays no part in the table.
    EnterState(GameScene::kStateNameEntry);   // no round running: nothing is lost
    scoring->Reset();
    // Adds the gap between the current points and the wanted pool, so the pool is set whatever
    // Reset leaves; pool 10 over 0 adds 10.
    scoring->AddPoints(c.pool - scoring->GetPoints());
    ASSERT_EQ(scoring->GetPoints(), c.pool);
    EXPECT_EQ(scoring->CanSpend(c.cost), c.canSpend);
    EXPECT_EQ(scoring->SpendPoints(c.cost), c.returned);
    EXPECT_EQ(scoring->GetPoints(), c.poolAfter);
}

// In the third row, pool 1 and cost 2, CanSpend is false, yet SpendPoints returns the pool held
// before (1) and empties it to 0 instead of going negative. Test names come from the name field.
INSTANTIATE_TEST_SUITE_P(Table, MeterSpend,
                         ::testing::Values(SpendCase{"PartOfThePool", 10.0f, 4.0f, true, 6.0f, 6.0f},
                                           SpendCase{"ExactlyThePool", 10.0f, 10.0f, true, 0.0f, 0.0f},
                                           SpendCase{"MoreThanThePoolGivesThePoolBefore", 1.0f, 2.0f, false, 1.0f,
                                                     0.0f},
                                           SpendCase{"Nothing", 3.5f, 0.0f, true, 3.5f, 3.5f}),
                         [](const ::testing::TestParamInfo<SpendCase>& info) { return std::string(info.param.name); });

TEST_F(ZorvatMeterTest, WatchShowsThePoolWithSixDecimals)
{
    // The label is followed by the value in fixed notation with six decimals, so 12.5 prints as
    // 12.500000.
    EXPECT_EQ(ScoringSystem::FormatWatch(12.5f), "ZorvatPool: 12.500000");
    EXPECT_EQ(ScoringSystem::FormatWatch(0.0f), "ZorvatPool: 0.000000");
}

TEST_F(ZorvatMeterTest, AHitLargerThanThePoolLosesTheRoundOnce)
{
    EnterState(GameScene::kStatePlaying);
    player->SpendPoints(8.0f);   // pool 2
    // The hit costs more than the 2 left: the pool drops to 0 and the round ends as a loss.
    player->TakeHit(DirectX::XMFLOAT3(0.0f, 1.0f, 5.0f));
    EXPECT_EQ(player->GetPoints(), 0.0f);
    EXPECT_TRUE(player->IsRoundOver());
    EXPECT_FALSE(player->HasWon());
    // The meter still counts kills during the slow-motion round end (the round is still running).
    player->AddPoints(5.0f);
    EXPECT_EQ(player->GetPoints(), 5.0f);
    EXPECT_TRUE(player->IsRoundOver());
}

TEST_F(ZorvatMeterTest, GainsAfterTheEndScreenOpenedAreIgnored)
{
    EnterState(GameScene::kStatePlaying);
    // Spending the whole pool also ends the round, which the assert checks before the end screen
    // opens.
    player->SpendPoints(10.0f);
    ASSERT_TRUE(player->IsRoundOver());
    // The end screen is a state of its own: no restart of the meter, no more gains.
    scene->ChangeState(GameScene::kStateGameOver);
    player->AddPoints(5.0f);
    EXPECT_EQ(player->GetPoints(), 0.0f);
    scene->ChangeState(GameScene::kStatePlaying);
}

TEST_F(ZorvatMeterTest, RoundEndSlowMotionFallsFromTheSlowFactorToZero)
{
    // The three points fit slow x (1 - t / delay): 0.2 x (1 - 1/2) = 0.1 at t = 1 of 2, falling to
    // 0 at t = 2. A zero delay gives 0 outright.
    EXPECT_FLOAT_EQ(Player::RoundEndTimeScale(0.0f, 2.0f, 0.2f), 0.2f);
    EXPECT_FLOAT_EQ(Player::RoundEndTimeScale(1.0f, 2.0f, 0.2f), 0.1f);
    EXPECT_FLOAT_EQ(Player::RoundEndTimeScale(2.0f, 2.0f, 0.2f), 0.0f);
    EXPECT_EQ(Player::RoundEndTimeScale(1.0f, 0.0f, 0.2f), 0.0f);   // no delay: no division
}
}   // namespace
