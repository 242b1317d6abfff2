// The JSON client against a real HTTP server on 127.0.0.1: what goes over the wire (method, path,
// query, content type, body) and what each kind of answer, or its absence, gives the callback.

#include "game/HTTPManager.h"

#include "core/Configuration.h"
#include "platform/rest/HttpUri.h"
#include "tests/support/LoopbackHttpServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace
{
// The client's time-out where a request is meant to time out; elsewhere it is far longer than any
// answer can take on a loaded machine.
constexpr int kShortTimeoutMs = 1500;
constexpr int kGenerousTimeoutMs = 300000;
// Every wait of these tests is bounded by this.
constexpr auto kCallbackWait = std::chrono::seconds(300);

struct JsonResult
{
    uint16_t status = 0;
    nlohmann::json value;
    std::thread::id thread;
};

class HTTPManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Configuration::Clear();
        Configuration::SetInt("HTTP.DefaultTimeoutMS", kGenerousTimeoutMs);
        ASSERT_TRUE(server.Start());
        manager = std::make_unique<HTTPManager>();
    }
    void TearDown() override
    {
        // The server first: a request it still holds then ends at once instead of at its time-out.
        server.Stop();
        manager.reset();
        Configuration::Clear();
    }

    JsonResult Get(const std::wstring& base, const std::wstring& path, const HTTPManager::Query& query = {})
    {
        auto promise = std::make_shared<std::promise<JsonResult>>();
        auto future = promise->get_future();
        manager->GetJSONWithQuery(base, path, query,
                                  [promise](uint16_t status, const nlohmann::json& value) {
                                      promise->set_value(JsonResult{status, value, std::this_thread::get_id()});
                                  });
        EXPECT_EQ(future.wait_for(kCallbackWait), std::future_status::ready);
        return future.valid() && future.wait_for(std::chrono::seconds(0)) == std::future_status::ready ? future.get()
                                                                                                       : JsonResult{};
    }

    LoopbackHttpServer server;
    std::unique_ptr<HTTPManager> manager;
};
}   // namespace

TEST_F(HTTPManagerTest, ReadsTheTimeoutSetting)
{
    EXPECT_EQ(manager->GetDefaultTimeoutMs(), kGenerousTimeoutMs);
    Configuration::Clear();
    EXPECT_EQ(HTTPManager().GetDefaultTimeoutMs(), 2000);
}

// One row per kind of answer: the status and value the callback sees.
TEST_F(HTTPManagerTest, GetAnswersReachTheCallbackOffTheCallingThread)
{
    struct Case
    {
        const char* name;
        LoopbackHttpServer::Reply reply;
        uint16_t status;
        nlohmann::json value;
        bool discarded;
    };
    const Case cases[] = {
        {"array",
         {200, R"([{"name":"A","score":"1.5"}])"},
         200,
         nlohmann::json::parse(R"([{"name":"A","score":"1.5"}])"),
         false},
        {"object", {200, R"({"a":1})"}, 200, nlohmann::json::parse(R"({"a":1})"), false},
        {"server error", {500, R"([{"name":"A","score":"1.5"}])"}, 500, nullptr, false},
        {"not found", {404, "nothing"}, 404, nullptr, false},
        {"broken json", {200, "[{\"name\":"}, 200, nullptr, true},
        {"empty body", {200, ""}, 200, nullptr, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        server.SetDefaultReply(c.reply);
        const JsonResult result = Get(server.WideUrl("/"), L"retrieve/x");
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.value.is_discarded(), c.discarded);
        if (!c.discarded)
        {
            EXPECT_EQ(result.value, c.value);
        }
        EXPECT_NE(result.thread, std::this_thread::get_id());
    }
}

TEST_F(HTTPManagerTest, GetPathJoinsTheBaseAndAppendsTheEncodedQueryInOrder)
{
    server.SetDefaultReply({200, "[]"});
    Get(server.WideUrl("/api/"), L"retrieve/1.0%20Hard");
    Get(server.WideUrl("/api"), L"list", {{L"b", L"2"}, {L"a", L"x y&z"}, {L"n", L"\u00e9"}});
    Get(server.WideUrl(""), L"plain");
    const auto requests = server.GetRequests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/api/retrieve/1.0%20Hard");
    EXPECT_TRUE(requests[0].body.empty());
    EXPECT_EQ(requests[1].target, "/api/list?b=2&a=x%20y%26z&n=%C3%A9");
    EXPECT_EQ(requests[2].target, "/plain");
}

TEST_F(HTTPManagerTest, PostSendsTheBodyAsUtf8JsonAndReportsTheStatus)
{
    for (int status : {200, 500})
    {
        SCOPED_TRACE(status);
        server.SetDefaultReply({status, "stored"});
        nlohmann::ordered_json body;
        body["version"] = "1.0";
        body["name"] = rest::ToUtf8(L"Q\"\\\u00fc");
        body["score"] = 63.5f;
        auto promise = std::make_shared<std::promise<uint16_t>>();
        auto future = promise->get_future();
        manager->PostJSON(server.WideUrl("/"), L"insert", body, [promise](uint16_t s) { promise->set_value(s); });
        ASSERT_EQ(future.wait_for(kCallbackWait), std::future_status::ready);
        EXPECT_EQ(future.get(), status);
    }
    const auto requests = server.GetRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/insert");
    EXPECT_EQ(requests[0].headers.at("content-type"), "application/json");
    EXPECT_EQ(requests[0].body, "{\"version\":\"1.0\",\"name\":\"Q\\\"\\\\\xC3\xBC\",\"score\":63.5}");
}

// Faults without an answer: status 0 and a null value, never a hang.
TEST_F(HTTPManagerTest, MissingAnswersGiveStatusZero)
{
    Configuration::SetInt("HTTP.DefaultTimeoutMS", kShortTimeoutMs);
    manager = std::make_unique<HTTPManager>();
    server.SetDefaultReply({200, "[]", true});
    const std::wstring closed = L"http://127.0.0.1:" + std::to_wstring(LoopbackHttpServer::FindClosedPort()) + L"/";
    struct Case
    {
        const char* name;
        std::wstring base;
    };
    const Case cases[] = {
        {"refused", closed},          {"timeout", server.WideUrl("/")},      {"empty base", L""},
        {"no scheme", L"127.0.0.1/"}, {"other scheme", L"ftp://127.0.0.1/"}, {"bad port", L"http://127.0.0.1:99999/"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const JsonResult result = Get(c.base, L"retrieve/x");
        EXPECT_EQ(result.status, 0);
        EXPECT_TRUE(result.value.is_null());
        EXPECT_NE(result.thread, std::this_thread::get_id());
    }
    // Only the time-out row reached the server.
    EXPECT_EQ(server.GetRequests().size(), 1u);
}

TEST_F(HTTPManagerTest, ACallbackThatThrowsDoesNotEndTheProcess)
{
    server.SetDefaultReply({200, "[]"});
    auto promise = std::make_shared<std::promise<void>>();
    auto future = promise->get_future();
    manager->GetJSON(server.WideUrl("/"), L"x",
                     [promise](uint16_t, const nlohmann::json& value)
                     {
                         promise->set_value();
                         (void)value.at("missing");   // throws: not an object
                     });
    ASSERT_EQ(future.wait_for(kCallbackWait), std::future_status::ready);
    manager->Shutdown();
    EXPECT_EQ(manager->GetInFlightCount(), 0);
}

// Deleting the manager with a request held open by the server cancels or waits: afterwards no
// callback is pending and none runs later.
TEST_F(HTTPManagerTest, ShutdownWithARequestInFlightFinishesItsCallback)
{
    server.SetDefaultReply({200, "[]", true});
    Configuration::SetInt("HTTP.DefaultTimeoutMS", 5000);
    manager = std::make_unique<HTTPManager>();
    auto calls = std::make_shared<std::atomic<int>>(0);
    manager->GetJSON(server.WideUrl("/"), L"held",
                     [calls](uint16_t status, const nlohmann::json&)
                     {
                         EXPECT_EQ(status, 0);
                         calls->fetch_add(1);
                     });
    ASSERT_TRUE(server.WaitForRequests(1, 300000));
    EXPECT_EQ(manager->GetInFlightCount(), 1);
    manager->Shutdown();
    EXPECT_EQ(calls->load(), 1);
    EXPECT_EQ(manager->GetInFlightCount(), 0);
    // Refused once shut down, with its callback run at once.
    manager->GetJSON(server.WideUrl("/"), L"late",
                     [calls](uint16_t status, const nlohmann::json&)
                     {
                         EXPECT_EQ(status, 0);
                         calls->fetch_add(1);
                     });
    EXPECT_EQ(calls->load(), 2);
    manager.reset();
    EXPECT_EQ(server.GetRequests().size(), 1u);
}
