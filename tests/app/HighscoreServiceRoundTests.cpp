// A round won against the real high-score service (tools/highscore-service) and its database. The
// game runs under Wine and the service is a Linux process, so the test runner starts the service
// before this test and stops it after (CTest's fixture HighscoreService.StartForGame and
// HighscoreService.StopForGame, tests/highscore-service/game_service.py): a fresh database with two
// slower entries, its URL and secret in "highscore-service/game-service.json" under the test folder.
#include "platform/rest/HttpClient.h"
#include "tests/support/GameProcess.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

namespace
{
const char* const kServiceFile = "highscore-service/game-service.json";

struct ServiceInfo
{
    std::string url;
    std::string secret;
    std::string version;
    nlohmann::json seeds;
};

// False with the reason when the fixture's file is missing or not what it writes.
bool ReadServiceInfo(ServiceInfo& info, std::string& why)
{
    const std::filesystem::path path = std::filesystem::current_path() / kServiceFile;
    const nlohmann::json document = nlohmann::json::parse(GameProcess::ReadFile(path.string()), nullptr, false);
    if (!document.is_object() || !document.contains("url") || !document.contains("secret") ||
        !document.contains("version") || !document.contains("seeds") || !document["seeds"].is_array())
    {
        why = "no service to play against: " + path.string() +
              " is missing or damaged; run this test through CTest, whose fixture HighscoreService.StartForGame "
              "starts the service";
        return false;
    }
    info.url = document["url"].get<std::string>();
    info.secret = document["secret"].get<std::string>();
    info.version = document["version"].get<std::string>();
    info.seeds = document["seeds"];
    return true;
}

// The service's answer to a GET, through our REST client.
rest::HttpResponse Get(const std::string& url, const std::string& path)
{
    rest::HttpClient client;
    rest::HttpRequest request;
    request.baseUrl = rest::FromUtf8(url);
    request.relativePath = rest::FromUtf8(path);
    request.timeoutMs = int(GameProcess::kWaitMs);
    std::promise<rest::HttpResponse> reply;
    std::future<rest::HttpResponse> answer = reply.get_future();
    // The callback runs exactly once, also when the request fails.
    client.Send(std::move(request), [&reply](const rest::HttpResponse& response) { reply.set_value(response); });
    return answer.get();
}

std::string TwoDecimals(double seconds)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.2f", seconds);
    return text;
}

// A list row as the end screen writes it: rank, twelve spaces, name, time with two decimals.
std::string Row(int rank, const std::string& name, double seconds)
{
    return std::to_string(rank) + "." + std::string(12, ' ') + name + " " + TwoDecimals(seconds);
}

std::string LogLineWith(const std::string& log, const std::string& text)
{
    const size_t at = log.find(text);
    if (at == std::string::npos)
        return std::string();
    size_t end = log.find('\n', at);
    if (end == std::string::npos)
        end = log.size();
    if (end > at && log[end - 1] == '\r')
        --end;
    return log.substr(at, end - at);
}
}   // namespace

TEST(HighscoreServiceRound, WonRoundIsInTheServiceListAndOnTheEndScreen)
{
    ServiceInfo service;
    std::string why;
    ASSERT_TRUE(ReadServiceInfo(service, why)) << why;
    ASSERT_EQ(service.seeds.size(), 2u);

    // A name of this run's own (the prompt takes letters in lower case and digits), so an entry of
    // an earlier run of this process cannot stand in for it.
    const std::string digits = std::to_string(GetCurrentProcessId() % 100000);
    const std::string name = "zed" + digits;

    GameProcess game;
    // A pool above the win threshold wins the round on its first frame.
    ASSERT_TRUE(game.Start(GameProcess::PrepareFolder(
        "highscore_service_win",
        {".Debug", "bool ConsoleLogFile true", "bool CloseIfLogOnly true", ".HighscoreServer",
         "wstring URL " + service.url, "string Secret " + service.secret, ".Zorvat", "float InitialPool 200.0"})));
    ASSERT_NE(game.WaitForWindow(), nullptr) << game.ReadOutput();
    ASSERT_TRUE(game.WaitForScene()) << game.ReadLog("console");
    ASSERT_TRUE(game.Type("ZED" + digits));
    ASSERT_TRUE(game.PressKey(VK_RETURN));
    ASSERT_TRUE(game.WaitForLog("Round state: playing")) << game.ReadLog("console");
    ASSERT_TRUE(game.WaitForLog("Round state: won")) << game.ReadLog("console");
    ASSERT_TRUE(game.WaitForLog("End screen: You Win!")) << game.ReadLog("console");

    // The service's list: the winner's fraction of a second first, then the two slower entries.
    const rest::HttpResponse reply = Get(service.url, "retrieve/" + service.version);
    ASSERT_TRUE(reply.received) << rest::ToUtf8(reply.error);
    ASSERT_EQ(reply.status, 200) << reply.body;
    const nlohmann::json list = nlohmann::json::parse(reply.body, nullptr, false);
    ASSERT_TRUE(list.is_array()) << reply.body;
    ASSERT_EQ(list.size(), 3u) << reply.body;
    EXPECT_EQ(list[0].value("name", ""), name) << reply.body;
    ASSERT_TRUE(list[0].contains("score") && list[0]["score"].is_string()) << reply.body;
    const float own = static_cast<float>(std::atof(list[0]["score"].get<std::string>().c_str()));
    EXPECT_GE(own, 0.0f);
    EXPECT_LT(own, 5.0f);
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(list[i + 1].value("name", ""), service.seeds[i].value("name", "")) << reply.body;
        ASSERT_TRUE(list[i + 1].contains("score") && list[i + 1]["score"].is_string()) << reply.body;
        EXPECT_EQ(std::atof(list[i + 1]["score"].get<std::string>().c_str()), service.seeds[i].value("score", -1.0))
            << reply.body;
    }

    // The end screen shows that list; the winner's row is marked, which it is only when the time the
    // service sent back is the very time the game posted.
    const std::string console = game.ReadLog("console");
    const std::string screen = LogLineWith(console, "End screen: ");
    const std::string expected = "End screen: You Win! |  |  | " + Row(1, name, own) + "     NEW HIGHSCORE! | " +
                                 Row(2, service.seeds[0].value("name", ""), service.seeds[0].value("score", -1.0)) +
                                 " | " +
                                 Row(3, service.seeds[1].value("name", ""), service.seeds[1].value("score", -1.0));
    EXPECT_EQ(screen, expected);
    EXPECT_NE(console.find("HTTP response 200 {\"stored\": true} (POST request: "), std::string::npos) << console;
    EXPECT_NE(console.find("HTTP response 200 (GET request: "), std::string::npos) << console;
    EXPECT_EQ(game.ReadLog("errors").find("HTTP"), std::string::npos) << game.ReadLog("errors");

    ASSERT_TRUE(game.PressKey(VK_ESCAPE));
    ASSERT_TRUE(game.WaitForExit()) << "Escape did not end the game\n" << game.ReadLog("console");
    EXPECT_EQ(game.GetExitCode(), 0u) << game.ReadOutput();
}
