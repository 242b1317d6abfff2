// The win and game-over screens against a real high-score server on 127.0.0.1: the texts the
// menu layer's labels hold once the list came back, failed, or is still loading.
#include "GameTestEnvironment.h"

#include "core/Configuration.h"
#include "core/MyTime.h"
#include "game/GameScene.h"
#include "game/Player.h"
#include "game/PlayerInterface.h"
#include "game/ScoringSystem.h"
#include "scene/GUILabel.h"
#include "scene/GUILayer.h"
#include "scene/GameObject.h"
#include "tests/support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace DirectX;

namespace
{
const std::string kSecret = "89ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF01234567";
const std::wstring kError = L"ERROR: Could not connect to highscore server!";
const std::wstring kFooter = L"Press ENTER to try again...";

std::string ScoreText(float score)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(score));
    return text;
}

class EndScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene = StartGameScene();
        ASSERT_NE(scene, nullptr);
        hud = scene->GetPlayer()->GetInterface();
        ASSERT_NE(hud, nullptr);
        ASSERT_TRUE(server.Start());
    }
    void TearDown() override { server.Stop(); }

    // A scoring of its own that talks to the test's server (or to the given address).
    ScoringSystem* MakeScoring(const std::wstring& baseUrl)
    {
        Configuration::SetWString("HighscoreServer.URL", baseUrl);
        Configuration::SetString("HighscoreServer.Secret", kSecret);
        owner = new GameObject();
        return owner->AddComponent<ScoringSystem>(100.0f);
    }

    GameScene* scene = nullptr;
    PlayerInterface* hud = nullptr;
    GameObject* owner = nullptr;
    LoopbackHttpServer server;
};
}   // namespace

// Twelve rows sent, ten shown; the own result third, in red with the mark.
TEST_F(EndScreenTest, WinShowsTheTableWithTheOwnRowMarked)
{
    ScoringSystem* scoring = MakeScoring(server.WideUrl("/"));
    EnterState(GameScene::kStateWon);
    hud->ShowWin(scoring);
    server.SetReply("/insert", {200, "ok", false, 200});
    scoring->SubmitScore(L"Zed");
    // The end state froze the clock right after its restart: the own time is 0.
    const float own = scoring->GetOwnEntry().score;
    ASSERT_EQ(own, 0.0f);
    std::string list = "[";
    const char* names[] = {"Ann", "Bob", "Zed", "Dee", "Eve", "Fay", "Gus", "Hal", "Ivy", "Jon", "Kim", "Lou"};
    for (int i = 0; i < 12; ++i)
    {
        const std::string score = i == 2 ? ScoreText(own) : std::to_string(10 + i) + ".5";
        list += std::string(i ? "," : "") + "{\"name\":\"" + names[i] + "\",\"score\":\"" + score + "\"}";
    }
    list += "]";
    // Every other path (the list request) gets the list.
    server.SetDefaultReply({200, list});
    StepUntilScoringIdle(scoring);

    EXPECT_EQ(hud->GetTitle()->text, L"You Win!");
    EXPECT_EQ(hud->GetSubtitle()->text, L"");
    EXPECT_EQ(hud->GetFooter()->text, kFooter);
    EXPECT_EQ(hud->GetMessage()->text, L"");
    EXPECT_EQ(hud->GetRankLabel(0)->text, L"1.            Ann");
    EXPECT_EQ(hud->GetTimeLabelOfRow(0)->text, L"10.50");
    EXPECT_EQ(hud->GetRankLabel(2)->text, L"3.            Zed");
    EXPECT_EQ(hud->GetTimeLabelOfRow(2)->text, L"0.00     NEW HIGHSCORE!");
    EXPECT_EQ(hud->GetRankLabel(2)->color.x, 0.8f);
    EXPECT_EQ(hud->GetTimeLabelOfRow(2)->color.x, 0.8f);
    EXPECT_EQ(hud->GetRankLabel(1)->color.x, 0.0f);
    EXPECT_EQ(hud->GetRankLabel(9)->text, L"10.         Jon");
    EXPECT_EQ(hud->GetTimeLabelOfRow(9)->text, L"19.50");
    EXPECT_FALSE(hud->GetMenuLayer()->IsHidden());
    EXPECT_TRUE(hud->GetHUDLayer()->IsHidden());
}

// A service that keeps times to two decimals: the posted 12.3456 s comes back as "12.35", and the
// row of that name and that time at the list's two decimals is the own one. A row of the same name
// 0.01 s off, and one of another name at the same time, stay black.
TEST_F(EndScreenTest, WinMarksTheOwnRowOfAServiceThatRounds)
{
    ScoringSystem* scoring = MakeScoring(server.WideUrl("/"));
    EnterState(GameScene::kStatePlaying);
    scene->GetPlayer()->AddPoints(100.0f);   // the game's own round goes on meanwhile
    Step(12.3456);
    const float own = static_cast<float>(MyTime::Instance()->GetTotalScaledTime());
    ASSERT_NEAR(own, 12.3456f, 1e-5f);
    server.SetReply("/insert", {200, "ok"});
    server.SetDefaultReply({200, R"([{"name":"Ann","score":"3.10"},{"name":"Zed","score":"12.34"},)"
                                 R"({"name":"Zed","score":"12.35"},{"name":"Bob","score":"12.35"}])"});
    scoring->SubmitScore(L"Zed");
    scene->ChangeState(GameScene::kStateWon);
    hud->ShowWin(scoring);
    StepUntilScoringIdle(scoring);

    // The service was sent the unrounded time.
    const std::vector<LoopbackHttpServer::Request> requests = server.GetRequests();
    ASSERT_FALSE(requests.empty());
    EXPECT_NE(requests[0].body.find("\"score\":12.345"), std::string::npos) << requests[0].body;
    EXPECT_EQ(scoring->GetOwnEntry().score, own);

    EXPECT_EQ(hud->GetSubtitle()->text, L"");
    EXPECT_EQ(hud->GetRankLabel(2)->text, L"3.            Zed");
    EXPECT_EQ(hud->GetTimeLabelOfRow(2)->text, L"12.35     NEW HIGHSCORE!");
    EXPECT_EQ(hud->GetRankLabel(2)->color.x, 0.8f);
    EXPECT_EQ(hud->GetTimeLabelOfRow(2)->color.x, 0.8f);
    EXPECT_EQ(hud->GetTimeLabelOfRow(1)->text, L"12.34");
    EXPECT_EQ(hud->GetRankLabel(1)->color.x, 0.0f);
    EXPECT_EQ(hud->GetTimeLabelOfRow(3)->text, L"12.35");
    EXPECT_EQ(hud->GetRankLabel(3)->color.x, 0.0f);
}

TEST_F(EndScreenTest, WinOutsideTheListSaysAlmost)
{
    ScoringSystem* scoring = MakeScoring(server.WideUrl("/"));
    server.SetDefaultReply({200, R"([{"name":"Ann","score":"1.25"}])"});
    EnterState(GameScene::kStateWon);
    hud->ShowWin(scoring);
    scoring->SubmitScore(L"Zed");
    StepUntilScoringIdle(scoring);
    ASSERT_EQ(scoring->GetOwnEntry().score, 0.0f);
    EXPECT_EQ(hud->GetSubtitle()->text, L"Your time is: 0.00. Almost! Good luck next time :)");
    EXPECT_EQ(hud->GetRankLabel(0)->text, L"1.            Ann");
    EXPECT_EQ(hud->GetTimeLabelOfRow(0)->text, L"1.25");
    EXPECT_EQ(hud->GetRankLabel(1)->text, L"");
}

TEST_F(EndScreenTest, UnreachableServiceShowsTheErrorOnBothScreens)
{
    const std::wstring closed = L"http://127.0.0.1:" + std::to_wstring(LoopbackHttpServer::FindClosedPort()) + L"/";
    ScoringSystem* scoring = MakeScoring(closed);
    EnterState(GameScene::kStateGameOver);
    hud->ShowGameOver(scoring);
    EXPECT_EQ(hud->GetSubtitle()->text, L"Loading Highscores from server!");
    scoring->RequestHighscores();
    StepUntilScoringIdle(scoring);
    EXPECT_EQ(hud->GetTitle()->text, L"Game Over");
    EXPECT_EQ(hud->GetSubtitle()->text, L"");
    EXPECT_EQ(hud->GetMessage()->text, kError);
    EXPECT_EQ(hud->GetFooter()->text, kFooter);

    ScoringSystem* winner = MakeScoring(closed);
    EnterState(GameScene::kStateWon);
    hud->ShowWin(winner);
    winner->SubmitScore(L"Zed");
    StepUntilScoringIdle(winner);
    EXPECT_EQ(hud->GetTitle()->text, L"You Win!");
    ASSERT_EQ(winner->GetOwnEntry().score, 0.0f);
    EXPECT_EQ(hud->GetSubtitle()->text, L"Your time is: 0.00");
    EXPECT_EQ(hud->GetMessage()->text, kError);
}

TEST_F(EndScreenTest, WhileLoadingTheSubtitleSaysSo)
{
    ScoringSystem* scoring = MakeScoring(server.WideUrl("/"));
    server.SetDefaultReply({200, "[]", false, 1500});
    EnterState(GameScene::kStateGameOver);
    hud->ShowGameOver(scoring);
    scoring->RequestHighscores();
    ASSERT_TRUE(server.WaitForRequests(1, 10000));
    Step(0.01);
    EXPECT_EQ(hud->GetSubtitle()->text, L"Loading Highscores from server!");
    StepUntilScoringIdle(scoring);
    EXPECT_EQ(hud->GetSubtitle()->text, L"");
}

TEST(PlayerInterfaceText, TimesAndRanks)
{
    EXPECT_EQ(PlayerInterface::FormatTime(63.5f), L"63.50");
    EXPECT_EQ(PlayerInterface::FormatTime(7.0f), L"7.00");
    EXPECT_EQ(PlayerInterface::RankText(0, L"Ann"), L"1.            Ann");
    EXPECT_EQ(PlayerInterface::RankText(8, L"Ivy"), L"9.            Ivy");
    EXPECT_EQ(PlayerInterface::RankText(9, L"Jon"), L"10.         Jon");
}
