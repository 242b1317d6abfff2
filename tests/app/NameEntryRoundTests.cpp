// The name prompt driven through the game's window the way a quick typist drives it: the name and
// Enter right after it, sent at once, so that they reach the game within one frame. Rounds are won
// at once (a pool above the win threshold) and post their time under the player's name to a
// high-score server on 127.0.0.1 run by the test: the posted name is the name that was typed.
#include "tests/support/GameProcess.h"
#include "tests/support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace
{
const char* const kTooShort = "Please input at least 3 characters!";

// A game whose rounds are won at once and post to the server.
void StartGameWithList(GameProcess& game, const LoopbackHttpServer& server, const std::string& name)
{
    ASSERT_TRUE(game.Start(GameProcess::PrepareFolder(
        name, {".Debug", "bool ConsoleLogFile true", "bool CloseIfLogOnly true", ".HighscoreServer",
               "wstring URL " + server.Url("/zorvat/"), ".Zorvat", "float InitialPool 200.0"})));
    ASSERT_NE(game.WaitForWindow(), nullptr) << game.ReadOutput();
    ASSERT_TRUE(game.WaitForScene()) << game.ReadLog("console");
}

void StartServer(LoopbackHttpServer& server)
{
    ASSERT_TRUE(server.Start());
    server.SetReply("/zorvat/insert", {200, "{}"});
    server.SetDefaultReply({200, "[]"});
}

// The names of the posted rounds, in the order the server received them.
std::vector<std::string> PostedNames(const LoopbackHttpServer& server)
{
    std::vector<std::string> names;
    for (const LoopbackHttpServer::Request& request : server.GetRequests())
    {
        if (request.method != "POST")
            continue;
        const nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
        names.push_back(body.is_object() ? body.value("name", "(no name)") : "(not JSON) " + request.body);
    }
    return names;
}

// The `round`-th round is won and its list request answered: its post has arrived.
void WaitForWonRound(GameProcess& game, size_t round)
{
    ASSERT_TRUE(game.WaitForLog("Round state: won", round)) << game.ReadLog("console");
    ASSERT_TRUE(game.WaitForLog("End screen: You Win!", round)) << game.ReadLog("console");
}

void QuitWithEscape(GameProcess& game)
{
    ASSERT_TRUE(game.PressKey(VK_ESCAPE));
    ASSERT_TRUE(game.WaitForExit()) << "Escape did not end the game\n" << game.ReadLog("console") << game.ReadOutput();
    EXPECT_EQ(game.GetExitCode(), 0u) << game.ReadOutput();
}

struct TypedNameCase
{
    const char* name;
    const char* keys;     // sent at once; '\b' is Backspace, '\r' Enter
    const char* posted;   // the name the round posts
};

void PrintTo(const TypedNameCase& c, std::ostream* os)
{
    *os << c.name;
}

class TypedName : public ::testing::TestWithParam<TypedNameCase>
{
};
}   // namespace

TEST_P(TypedName, ARoundWonAtOncePostsTheTypedName)
{
    const TypedNameCase& c = GetParam();
    LoopbackHttpServer server;
    ASSERT_NO_FATAL_FAILURE(StartServer(server));
    GameProcess game;
    ASSERT_NO_FATAL_FAILURE(StartGameWithList(game, server, std::string("typed_name_") + c.name));

    ASSERT_TRUE(game.Type(c.keys, 0));
    ASSERT_NO_FATAL_FAILURE(WaitForWonRound(game, 1));
    EXPECT_EQ(PostedNames(server), std::vector<std::string>{c.posted}) << game.ReadLog("console");
    ASSERT_NO_FATAL_FAILURE(QuitWithEscape(game));
}

INSTANTIATE_TEST_SUITE_P(Keys, TypedName,
                         ::testing::Values(TypedNameCase{"ThreeLetters", "ZED\r", "zed"},
                                           TypedNameCase{"FourLetters", "KIRA\r", "kira"},
                                           TypedNameCase{"LettersAndADigit", "BO7\r", "bo7"},
                                           TypedNameCase{"BackspaceThenALetter", "ZEX\bD\r", "zed"}),
                         [](const ::testing::TestParamInfo<TypedNameCase>& info) { return std::string(info.param.name); });

// Two letters and Enter: the prompt says so and no round starts; a third letter and Enter start it.
TEST(NameEntryRound, TwoLettersAndEnterShowTheMessageAndStartNoRound)
{
    LoopbackHttpServer server;
    ASSERT_NO_FATAL_FAILURE(StartServer(server));
    GameProcess game;
    ASSERT_NO_FATAL_FAILURE(StartGameWithList(game, server, "name_too_short"));

    ASSERT_TRUE(game.Type("KY\r", 0));
    const std::string message = std::string("Name prompt: \"ky\" ") + kTooShort;
    const size_t first = game.WaitForFirstLog({message, "Round state: countdown"});
    ASSERT_EQ(first, 0u) << game.ReadLog("console");

    ASSERT_TRUE(game.Type("A\r", 0));
    ASSERT_NO_FATAL_FAILURE(WaitForWonRound(game, 1));
    EXPECT_EQ(PostedNames(server), std::vector<std::string>{"kya"}) << game.ReadLog("console");
    ASSERT_NO_FATAL_FAILURE(QuitWithEscape(game));
}

// Enter on the end screen opens the prompt; the new name typed right after it, with Enter, is the
// next round's name.
TEST(NameEntryRound, EnterOnTheEndScreenThenANewNameAndEnterPostTheNewName)
{
    LoopbackHttpServer server;
    ASSERT_NO_FATAL_FAILURE(StartServer(server));
    GameProcess game;
    ASSERT_NO_FATAL_FAILURE(StartGameWithList(game, server, "name_after_end_screen"));

    ASSERT_TRUE(game.StartRound("ANN")) << game.ReadLog("console");
    ASSERT_NO_FATAL_FAILURE(WaitForWonRound(game, 1));
    ASSERT_TRUE(game.Type("\rZED\r", 0));
    ASSERT_NO_FATAL_FAILURE(WaitForWonRound(game, 2));
    EXPECT_EQ(PostedNames(server), (std::vector<std::string>{"ann", "zed"})) << game.ReadLog("console");
    ASSERT_NO_FATAL_FAILURE(QuitWithEscape(game));
}
