// A round won against the real high-score service (tools/highscore-service) and its database. The
// game runs under Wine and the service is a Linux process, so the test runner starts the service
// before this test and stops it after (CTest's fixture HighscoreService.StartForGame and
// HighscoreService.StopForGame, tests/highscore-service/game_service.py): a fresh database with two
// slower entries, its URL and secret in "highscore-service/game-service.json" under the test folder.
#include "platform/rest/HttpClient.h"
#include "tests/support/GameProcess.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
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

struct Entry
{
    std::string name;
    std::string score;
    bool operator==(const Entry& other) const { return name == other.name && score == other.score; }
};
using List = std::vector<Entry>;

std::string ListText(const List& list)
{
    std::string text;
    for (const Entry& entry : list)
        text += entry.name + " " + entry.score + "; ";
    return text;
}

// The service's list of the version, each score as the text it sent; false with the reason when
// the answer is not a 200 with an array of objects holding a string name and a string score.
bool ReadList(const ServiceInfo& service, List& list, std::string& why)
{
    const rest::HttpResponse reply = Get(service.url, "retrieve/" + service.version);
    if (!reply.received || reply.status != 200)
    {
        why = "the list request failed: status " + std::to_string(reply.status) + " " + rest::ToUtf8(reply.error);
        return false;
    }
    const nlohmann::json document = nlohmann::json::parse(reply.body, nullptr, false);
    if (!document.is_array())
    {
        why = "the list is not a JSON array: " + reply.body;
        return false;
    }
    list.clear();
    for (const nlohmann::json& element : document)
    {
        if (!element.is_object() || !element.contains("name") || !element["name"].is_string() ||
            !element.contains("score") || !element["score"].is_string())
        {
            why = "an entry is not {\"name\": text, \"score\": text}: " + reply.body;
            return false;
        }
        list.push_back(Entry{element["name"].get<std::string>(), element["score"].get<std::string>()});
    }
    return true;
}

std::string TwoDecimals(double seconds)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.2f", seconds);
    return text;
}

// A list row as the end screen writes it: rank, twelve spaces (nine after "10."), name, time with
// two decimals.
std::string Row(int rank, const std::string& name, double seconds)
{
    return std::to_string(rank) + "." + std::string(rank < 10 ? 12 : 9, ' ') + name + " " + TwoDecimals(seconds);
}

std::string LineWith(const std::string& log, const std::string& text)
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

    // Before the round: the fixture's two entries (and, should the runner have had to start this
    // test process a second time, the entry of the first).
    List before;
    ASSERT_TRUE(ReadList(service, before, why)) << why;
    for (const nlohmann::json& seed : service.seeds)
    {
        const auto found = std::find_if(before.begin(), before.end(),
                                        [&seed](const Entry& entry) { return entry.name == seed.value("name", ""); });
        ASSERT_NE(found, before.end()) << seed.dump();
        EXPECT_EQ(std::atof(found->score.c_str()), seed.value("score", -1.0)) << seed.dump();
    }

    GameProcess game;
    // A pool above the win threshold wins the round on its first frame.
    ASSERT_TRUE(game.Start(GameProcess::PrepareFolder(
        "highscore_service_win",
        {".Debug", "bool ConsoleLogFile true", "bool CloseIfLogOnly true", ".HighscoreServer",
         "wstring URL " + service.url, "string Secret " + service.secret, ".Zorvat", "float InitialPool 200.0"})));
    ASSERT_NE(game.WaitForWindow(), nullptr) << game.ReadOutput();
    ASSERT_TRUE(game.WaitForScene()) << game.ReadLog("console");
    ASSERT_TRUE(game.StartRound("ZED")) << game.ReadLog("console");
    ASSERT_TRUE(game.WaitForLog("Round state: won")) << game.ReadLog("console");
    ASSERT_TRUE(game.WaitForLog("End screen: You Win!")) << game.ReadLog("console");

    // After it: one entry more, the winner's, every earlier one still there. The round lasted a
    // fraction of a second, well ahead of the fixture's entries.
    List after;
    ASSERT_TRUE(ReadList(service, after, why)) << why;
    ASSERT_EQ(after.size(), before.size() + 1) << ListText(after);
    List added = after;
    for (const Entry& entry : before)
    {
        const auto kept = std::find(added.begin(), added.end(), entry);
        ASSERT_NE(kept, added.end()) << entry.name << " is gone: " << ListText(after);
        added.erase(kept);
    }
    ASSERT_EQ(added.size(), 1u);
    const Entry winner = added[0];
    // The typed name, as the game spells typed letters.
    EXPECT_EQ(winner.name, "zed");
    const float own = static_cast<float>(std::atof(winner.score.c_str()));
    EXPECT_GE(own, 0.0f);
    EXPECT_LT(own, 5.0f);
    const size_t rank = size_t(std::find(after.begin(), after.end(), winner) - after.begin());
    ASSERT_LT(rank, after.size() - 2) << "the winner must rank ahead of the fixture's entries: " << ListText(after);

    // The end screen shows that list, the winner's row marked: the service sends the time back with
    // the two decimals the list shows.
    std::string expected = "End screen: You Win! |  | ";
    for (size_t i = 0; i < after.size() && i < 10; ++i)
    {
        expected += " | " + Row(int(i) + 1, after[i].name, static_cast<float>(std::atof(after[i].score.c_str())));
        if (i == rank)
            expected += "     NEW HIGHSCORE!";
    }
    const std::string console = game.ReadLog("console");
    EXPECT_EQ(LineWith(console, "End screen: "), expected);
    EXPECT_NE(console.find("HTTP response 200 {\"stored\": true} (POST request: "), std::string::npos) << console;
    EXPECT_NE(console.find("HTTP response 200 (GET request: "), std::string::npos) << console;
    EXPECT_EQ(game.ReadLog("errors").find("HTTP"), std::string::npos) << game.ReadLog("errors");

    ASSERT_TRUE(game.PressKey(VK_ESCAPE));
    ASSERT_TRUE(game.WaitForExit()) << "Escape did not end the game\n" << game.ReadLog("console");
    EXPECT_EQ(game.GetExitCode(), 0u) << game.ReadOutput();
}
