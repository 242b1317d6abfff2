// Rounds played through the game's window against a high-score server on 127.0.0.1 run by the
// test: a won round posts its time once and its end screen shows the list the server returned;
// with no server the game-over screen shows the error text and Enter leads to a new round; and
// the game ends cleanly while the list request is still unanswered. The end screen's content is
// read back from the console log, where the game writes it once it is settled.
#include "tests/support/GameProcess.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace
{
// The shipped version id: "Global.Version" followed by "Global.Difficulty".
const char* const kListTarget = "/zorvat/retrieve/0.1.0Normal";
const char* const kShippedSecret = "0000000000000000000000000000000000000000000000000000000000000000";

// The console line that holds the text, or empty.
std::string LogLineWith(const GameProcess& game, const std::string& text)
{
    const std::string log = game.ReadLog("console");
    const size_t at = log.find(text);
    if (at == std::string::npos)
        return std::string();
    const size_t begin = log.rfind('\n', at);
    const size_t end = log.find('\n', at);
    return log.substr(begin == std::string::npos ? 0 : begin + 1,
                      end == std::string::npos ? std::string::npos : end - (begin == std::string::npos ? 0 : begin + 1));
}

std::vector<std::string> RoundConfig(const std::string& url, float initialPool, int timeoutMs = 2000)
{
    return {".Debug",
            "bool ConsoleLogFile true",
            "bool CloseIfLogOnly true",
            ".HighscoreServer",
            "wstring URL " + url,
            ".Zorvat",
            "float InitialPool " + std::to_string(initialPool),
            ".HTTP",
            "int DefaultTimeoutMS " + std::to_string(timeoutMs)};
}

// Waits for the loaded scene (first round) or the name prompt (later rounds), types a name and
// presses Enter: the `round`-th round is then played.
void PlayRound(GameProcess& game, size_t round)
{
    if (round == 1)
    {
        ASSERT_NE(game.WaitForWindow(), nullptr) << game.ReadOutput();
        ASSERT_TRUE(game.WaitForScene()) << game.ReadLog("console");
    }
    ASSERT_TRUE(game.StartRound("ZED", round)) << game.ReadLog("console");
}

// Enter on the end screen leads back to the name prompt.
void LeaveEndScreen(GameProcess& game)
{
    const std::string prompt = "Round state: name entry";
    const size_t before = CountOccurrences(game.ReadLog("console"), prompt);
    ASSERT_TRUE(game.PressKey(VK_RETURN));
    ASSERT_TRUE(game.WaitForLog(prompt, before + 1)) << game.ReadLog("console");
}

void EndGame(GameProcess& game)
{
    ASSERT_TRUE(game.PressKey(VK_ESCAPE));
    ASSERT_TRUE(game.WaitForExit()) << "Escape did not end the game\n" << game.ReadLog("console") << game.ReadOutput();
    EXPECT_EQ(game.GetExitCode(), 0u) << game.ReadOutput();
}
}   // namespace

TEST(HighscoreRound, WonRoundPostsOnceAndShowsTheReturnedTable)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.Start());
    server.SetReply("/zorvat/insert", {200, "{}"});
    server.SetReply(kListTarget, {200, R"([{"name":"Ann","score":"12.5"},{"name":"Bob","score":"20.25"}])"});
    server.SetDefaultReply({404, ""});

    GameProcess game;
    // A pool above the win threshold wins the round on its first frame.
    ASSERT_TRUE(game.Start(GameProcess::PrepareFolder("highscore_win", RoundConfig(server.Url("/zorvat/"), 200.0f))));
    PlayRound(game, 1);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(game.WaitForLog("Round state: won")) << game.ReadLog("console");
    ASSERT_TRUE(game.WaitForLog("End screen: You Win!")) << game.ReadLog("console");

    // Ranks, names and times as the service sent them; the own time (a fraction of a second) is
    // not among them.
    const std::string screen = LogLineWith(game, "End screen: ");
    EXPECT_NE(screen.find("End screen: You Win! | Your time is: "), std::string::npos) << screen;
    EXPECT_NE(screen.find(". Almost! Good luck next time :) |  | 1.            Ann 12.50 | 2.            Bob 20.25"),
              std::string::npos)
        << screen;
    EXPECT_EQ(screen.find("ERROR"), std::string::npos) << screen;

    const std::vector<LoopbackHttpServer::Request> requests = server.GetRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/zorvat/insert");
    const nlohmann::json body = nlohmann::json::parse(requests[0].body, nullptr, false);
    ASSERT_TRUE(body.is_object()) << requests[0].body;
    EXPECT_EQ(body.value("version", ""), "0.1.0Normal");
    EXPECT_EQ(body.value("secret", ""), kShippedSecret);
    // The typed name, as the game spells typed letters.
    EXPECT_EQ(body.value("name", ""), "zed") << requests[0].body;
    ASSERT_TRUE(body.contains("score") && body["score"].is_number()) << requests[0].body;
    EXPECT_GE(body["score"].get<double>(), 0.0);
    EXPECT_LT(body["score"].get<double>(), 5.0);
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_EQ(requests[1].target, kListTarget);

    LeaveEndScreen(game);
    if (HasFatalFailure())
        return;
    EndGame(game);
    EXPECT_EQ(server.GetRequests().size(), 2u);
}

TEST(HighscoreRound, WithoutAServerGameOverShowsTheErrorAndEnterStartsANewRound)
{
    const std::string closed = "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::FindClosedPort()) + "/zorvat/";
    GameProcess game;
    // Half a point drains in half a second of play: the round is lost.
    ASSERT_TRUE(game.Start(GameProcess::PrepareFolder("highscore_offline", RoundConfig(closed, 0.5f))));
    PlayRound(game, 1);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(game.WaitForLog("Round state: game over")) << game.ReadLog("console");
    ASSERT_TRUE(game.WaitForLog("End screen: Game Over")) << game.ReadLog("console");
    const std::string screen = LogLineWith(game, "End screen: ");
    EXPECT_NE(screen.find("End screen: Game Over |  | ERROR: Could not connect to highscore server!"),
              std::string::npos)
        << screen;
    EXPECT_EQ(screen.find(" 1. "), std::string::npos) << screen;

    LeaveEndScreen(game);
    if (HasFatalFailure())
        return;
    PlayRound(game, 2);
    if (HasFatalFailure())
        return;
    EndGame(game);
}

TEST(HighscoreRound, EscapeWithTheListRequestUnansweredEndsTheGame)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.Start());
    server.SetDefaultReply({200, "[]", true});

    GameProcess game;
    // A time-out far longer than any test: only the server's drop ends the request.
    ASSERT_TRUE(game.Start(GameProcess::PrepareFolder(
        "highscore_inflight", RoundConfig(server.Url("/zorvat/"), 0.5f, int(4 * GameProcess::kWaitMs)))));
    PlayRound(game, 1);
    if (HasFatalFailure())
        return;
    // The loss asks for the list at once; the server holds it unanswered.
    ASSERT_TRUE(server.WaitForRequests(1, GameProcess::kWaitMs)) << game.ReadLog("console");
    EXPECT_EQ(server.GetRequests()[0].target, kListTarget);
    ASSERT_TRUE(game.PressKey(VK_ESCAPE));
    // The window goes when the main loop has ended, with the request still unanswered. The
    // teardown then waits for the request (under Wine a blocking WinHTTP receive is not cut short by
    // closing its handles), which ends when the server drops it.
    ASSERT_TRUE(game.WaitForWindowClosed()) << "Escape did not end the main loop\n" << game.ReadLog("console");
    server.Stop();
    ASSERT_TRUE(game.WaitForExit()) << "the game did not end\n" << game.ReadLog("console") << game.ReadOutput();
    EXPECT_EQ(game.GetExitCode(), 0u) << game.ReadOutput();
    EXPECT_EQ(game.ReadLog("console").find("End screen: "), std::string::npos) << game.ReadLog("console");
}
