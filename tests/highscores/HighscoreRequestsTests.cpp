// The score post and list fetch of a round against a real HTTP server on 127.0.0.1: the exact
// body and path, the three flags, the entries and the status of every kind of reply, and the
// replies that must be ignored (late after a round restart, after the player is gone).

#include "game/HighscoreRequests.h"

#include "core/Configuration.h"
#include "game/HTTPManager.h"
#include "tests/support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace
{
// The client's time-out where a request is meant to time out; elsewhere it is far longer than any
// answer can take on a loaded machine.
constexpr int kRequestShortTimeoutMs = 1500;
constexpr int kRequestGenerousTimeoutMs = 300000;
// Every wait of these tests is bounded by this.
constexpr unsigned kWaitMs = 300000;
const std::string kSecret = "0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF";
// A version id with a space, a slash and a non-ASCII letter, percent-encoded in the path.
const std::wstring kVersion = L"1.0 Hard/\u00fc";
const std::string kRetrievePath = "/hs/retrieve/1.0%20Hard%2F%C3%BC";

struct Flags
{
    bool submitting, retrieving, failed;
};

// Waits (bounded) until `done` holds; false when it never did.
template <typename Condition> bool WaitUntil(Condition done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class HighscoreRequestsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Start());
        Configure(server.WideUrl("/hs/"));
    }
    void TearDown() override
    {
        // The server first: a request it still holds then ends at once instead of at its time-out.
        server.Stop();
        requests.reset();
        http.reset();
        Configuration::Clear();
    }

    void Configure(const std::wstring& baseUrl, const std::string& secret = kSecret,
                   int timeoutMs = kRequestGenerousTimeoutMs)
    {
        requests.reset();
        http.reset();
        Configuration::Clear();
        Configuration::SetInt("HTTP.DefaultTimeoutMS", timeoutMs);
        Configuration::SetWString("HighscoreServer.URL", baseUrl);
        Configuration::SetString("HighscoreServer.Secret", secret);
        http = std::make_unique<HTTPManager>();
        requests = HighscoreRequests::Create(http.get(), kVersion);
    }

    void ExpectFlags(const Flags& expected)
    {
        EXPECT_EQ(requests->IsSubmitting(), expected.submitting);
        EXPECT_EQ(requests->IsRetrieving(), expected.retrieving);
        EXPECT_EQ(requests->HasRequestFailed(), expected.failed);
    }

    bool WaitForReplies()
    {
        return WaitUntil([&] { return http->GetInFlightCount() == 0; });
    }

    LoopbackHttpServer server;
    std::unique_ptr<HTTPManager> http;
    std::shared_ptr<HighscoreRequests> requests;
};

void ExpectEntries(const std::vector<HighscoreEntry>& actual, const std::vector<HighscoreEntry>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(actual[i].name, expected[i].name) << i;
        EXPECT_EQ(actual[i].score, expected[i].score) << i;
    }
}
}   // namespace

// A lost round fetches the list only; one row per kind of reply.
TEST_F(HighscoreRequestsTest, ListRepliesSetFlagsEntriesAndStatus)
{
    struct Case
    {
        const char* name;
        enum Target
        {
            Server,
            Refused,
            EmptyBase,
            BadBase
        } target;
        LoopbackHttpServer::Reply reply;
        uint16_t status;
        bool failed;
        std::vector<HighscoreEntry> entries;
    };
    const std::vector<Case> cases = {
        {"200 with an array",
         Case::Server,
         {200, R"([{"name":"Ann","score":"12.5"},{"name":"B\u00f6b","score":"20.25"},{"name":"Cy","score":"7"}])"},
         200,
         false,
         {{L"Ann", 12.5f}, {L"B\u00f6b", 20.25f}, {L"Cy", 7.0f}}},
        {"200 with a non-array", Case::Server, {200, R"({"name":"Ann","score":"12.5"})"}, 200, false, {}},
        {"500", Case::Server, {500, R"([{"name":"Ann","score":"12.5"}])"}, 500, true, {}},
        {"refused connection", Case::Refused, {}, 0, true, {}},
        {"timeout", Case::Server, {200, "[]", true}, 0, true, {}},
        {"an element without score",
         Case::Server,
         {200, R"([{"name":"Ann"},{"score":"3"},{"name":"Bob","score":"3.75"},5,"x"])"},
         200,
         false,
         {{L"Bob", 3.75f}}},
        {"score as a number",
         Case::Server,
         {200, R"([{"name":"Ann","score":"1"},{"name":"Bob","score":3.75}])"},
         200,
         true,
         {}},
        {"name as a number", Case::Server, {200, R"([{"name":7,"score":"1"}])"}, 200, true, {}},
        {"broken json", Case::Server, {200, R"([{"name":"Ann","score")"}, 200, true, {}},
        {"an empty base URL", Case::EmptyBase, {}, 0, true, {}},
        {"a base URL without scheme", Case::BadBase, {}, 0, true, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const uint16_t closed = LoopbackHttpServer::FindClosedPort();
        switch (c.target)
        {
        case Case::Server:
            // A held reply ends by the client's time-out only.
            Configure(server.WideUrl("/hs/"), kSecret,
                      c.reply.hold ? kRequestShortTimeoutMs : kRequestGenerousTimeoutMs);
            break;
        case Case::Refused:
            Configure(L"http://127.0.0.1:" + std::to_wstring(closed) + L"/hs/");
            break;
        case Case::EmptyBase:
            Configure(L"");
            break;
        case Case::BadBase:
            Configure(L"127.0.0.1/hs/");
            break;
        }
        server.SetDefaultReply(c.reply);
        const size_t before = server.GetRequests().size();

        requests->RequestHighscores();
        ASSERT_TRUE(WaitUntil([&] { return requests->IsIdle(); }));
        ExpectFlags({false, false, c.failed});
        ExpectEntries(requests->GetEntries(), c.entries);
        EXPECT_EQ(requests->GetLastReplyStatus(), c.status);

        const auto sent = server.GetRequests();
        if (c.target == Case::Server)
        {
            ASSERT_EQ(sent.size(), before + 1);
            EXPECT_EQ(sent.back().method, "GET");
            EXPECT_EQ(sent.back().target, kRetrievePath);
            EXPECT_TRUE(sent.back().body.empty());
        }
        else
            EXPECT_EQ(sent.size(), before);
        ASSERT_TRUE(WaitForReplies());
    }
}

// A won round posts exactly this body, then fetches the list with the same version id.
TEST_F(HighscoreRequestsTest, WinPostsTheExactBodyThenFetchesTheList)
{
    server.SetReply("/hs/insert", {200, "ok"});
    server.SetReply(kRetrievePath,
                    {200, R"([{"name":"Q\"\\ \u00c9mile","score":"63.5"},{"name":"Ann","score":"70"}])"});
    const std::wstring name = L"Q\"\\ \u00c9mile";

    requests->SubmitScore(name, 63.5f);
    ASSERT_TRUE(WaitUntil([&] { return requests->IsIdle(); }));
    ExpectFlags({false, false, false});
    EXPECT_EQ(requests->GetLastReplyStatus(), 200);
    ExpectEntries(requests->GetEntries(), {{name, 63.5f}, {L"Ann", 70.0f}});
    EXPECT_EQ(requests->GetOwnEntry().name, name);
    EXPECT_EQ(requests->GetOwnEntry().score, 63.5f);

    const auto sent = server.GetRequests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].target, "/hs/insert");
    EXPECT_EQ(sent[0].headers.at("content-type"), "application/json");
    // Quotes and backslashes escaped, the letters as UTF-8 bytes, the score a JSON number.
    EXPECT_EQ(sent[0].body, "{\"version\":\"1.0 Hard/\xC3\xBC\",\"name\":\"Q\\\"\\\\ \xC3\x89mile\",\"score\":63.5,"
                            "\"secret\":\"" +
                                kSecret + "\"}");
    EXPECT_EQ(sent[1].method, "GET");
    EXPECT_EQ(sent[1].target, kRetrievePath);
}

TEST_F(HighscoreRequestsTest, FailedPostFetchesNothing)
{
    server.SetReply("/hs/insert", {500, "no"});
    requests->SubmitScore(L"Ann", 10.0f);
    ASSERT_TRUE(WaitUntil([&] { return requests->IsIdle(); }));
    ExpectFlags({false, false, true});
    EXPECT_EQ(requests->GetLastReplyStatus(), 500);
    ASSERT_TRUE(WaitForReplies());
    EXPECT_EQ(server.GetRequests().size(), 1u);
}

TEST_F(HighscoreRequestsTest, SecondWinWhileThePostIsInFlightDoesNotPostAgain)
{
    server.SetReply("/hs/insert", {200, "ok", true});
    server.SetReply(kRetrievePath, {200, "[]"});
    requests->SubmitScore(L"Ann", 10.0f);
    ExpectFlags({true, false, false});
    requests->SubmitScore(L"Ann", 11.0f);
    ASSERT_TRUE(server.WaitForRequests(1, kWaitMs));
    server.Release();
    ASSERT_TRUE(WaitUntil([&] { return requests->IsIdle(); }));
    ASSERT_TRUE(WaitForReplies());
    const auto sent = server.GetRequests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].target, "/hs/insert");
    EXPECT_EQ(sent[1].target, kRetrievePath);
    EXPECT_EQ(requests->GetOwnEntry().score, 10.0f);
}

// The shipped placeholder's form is the only one accepted; a wrong one never reaches the wire.
TEST_F(HighscoreRequestsTest, SecretMustBe64UpperCaseHexCharacters)
{
    EXPECT_TRUE(HighscoreRequests::IsSecretWellFormed(kSecret));
    EXPECT_FALSE(HighscoreRequests::IsSecretWellFormed(""));
    EXPECT_FALSE(HighscoreRequests::IsSecretWellFormed(kSecret.substr(1)));
    EXPECT_FALSE(HighscoreRequests::IsSecretWellFormed(kSecret + "0"));
    std::string lower = kSecret;
    lower[10] = 'a';
    EXPECT_FALSE(HighscoreRequests::IsSecretWellFormed(lower));
    std::string beyond = kSecret;
    beyond[63] = 'G';
    EXPECT_FALSE(HighscoreRequests::IsSecretWellFormed(beyond));

    Configure(server.WideUrl("/hs/"), lower);
    requests->SubmitScore(L"Ann", 10.0f);
    ASSERT_TRUE(WaitUntil([&] { return requests->IsIdle(); }));
    ExpectFlags({false, false, true});
    EXPECT_TRUE(server.GetRequests().empty());
}

// A reply of the round before the restart changes nothing, even while the new round's own request
// has set the same flag again. The server holds both requests and answers the old one first.
TEST_F(HighscoreRequestsTest, LateReplyAfterAResetIsIgnored)
{
    server.SetReply(kRetrievePath, {200, R"([{"name":"Old","score":"1"}])", true});
    requests->RequestHighscores();
    ASSERT_TRUE(server.WaitForRequests(1, kWaitMs));
    EXPECT_TRUE(requests->ResetRequestFlags());
    ExpectFlags({false, false, false});

    server.SetReply(kRetrievePath, {200, R"([{"name":"New","score":"2"}])", true});
    requests->RequestHighscores();
    ASSERT_TRUE(server.WaitForRequests(2, kWaitMs));
    server.ReleaseFirst(1);
    // The old reply has been handled: only the new request is left.
    ASSERT_TRUE(WaitUntil([&] { return http->GetInFlightCount() == 1; }));
    ExpectFlags({false, true, false});
    EXPECT_TRUE(requests->GetEntries().empty());
    EXPECT_EQ(requests->GetLastReplyStatus(), 0);

    server.Release();
    ASSERT_TRUE(WaitUntil([&] { return requests->IsIdle(); }));
    ExpectFlags({false, false, false});
    ExpectEntries(requests->GetEntries(), {{L"New", 2.0f}});
}

// The player (and its scoring) may be deleted while a reply is on its way: the reply finds nothing
// to write to.
TEST_F(HighscoreRequestsTest, ReplyAfterTheOwnerIsGoneTouchesNothing)
{
    server.SetReply(kRetrievePath, {200, R"([{"name":"Ann","score":"1"}])", true});
    requests->RequestHighscores();
    std::weak_ptr<HighscoreRequests> watch = requests;
    requests.reset();
    EXPECT_TRUE(watch.expired());
    ASSERT_TRUE(server.WaitForRequests(1, kWaitMs));
    server.Release();
    ASSERT_TRUE(WaitForReplies());
    EXPECT_EQ(server.GetRequests().size(), 1u);
}

// Deleting the client with a request held open ends it (cancelled or timed out) before it returns.
TEST_F(HighscoreRequestsTest, ShutdownWithARequestInFlight)
{
    Configuration::SetInt("HTTP.DefaultTimeoutMS", 5000);
    http = std::make_unique<HTTPManager>();
    requests = HighscoreRequests::Create(http.get(), kVersion);
    server.SetDefaultReply({200, "[]", true});
    requests->RequestHighscores();
    ASSERT_TRUE(server.WaitForRequests(1, kWaitMs));
    http.reset();
    ExpectFlags({false, false, true});
}
