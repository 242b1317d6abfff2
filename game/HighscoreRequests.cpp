/*
 * Runs the submit-then-fetch sequence against the high-score service through HTTPManager.
 * SubmitScore posts to "insert", and on status 200 OnSubmitResponse chains
 * RequestHighscoresLocked, which GETs the retrieve path. OnHighscoresResponse then fills the entry
 * list. Each reply lambda holds a weak pointer and the generation at send time. Under the
 * recursive mutex, each handler drops a reply whose generation no longer matches or whose flag is
 * already clear. The atomic flags let the game thread poll progress without taking the lock.
 */
#include "game/HighscoreRequests.h"

#include "core/Configuration.h"
#include "core/Debug.h"
#include "game/HTTPManager.h"
#include "platform/rest/HttpUri.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

std::shared_ptr<HighscoreRequests> HighscoreRequests::Create(HTTPManager* http, const std::wstring& versionId)
{
    // The constructor is private, so make_shared cannot reach it. The object must live in a
    // shared_ptr because the requests take weak_from_this.
    return std::shared_ptr<HighscoreRequests>(new HighscoreRequests(http, versionId));
}

HighscoreRequests::HighscoreRequests(HTTPManager* http, const std::wstring& versionId)
    : http(http), baseUrl(Configuration::GetWString("HighscoreServer.URL", L"")), versionId(versionId),
      secret(Configuration::GetString("HighscoreServer.Secret", ""))
{
    // The secret belongs to the service: it comes only from the settings and is never logged.
    secretUsable = IsSecretWellFormed(secret);
}

bool HighscoreRequests::IsSecretWellFormed(const std::string& secret)
{
    // Length is checked first: 63 characters fail at once, and so does a lower-case 'a' anywhere
    // in 64.
    if (secret.size() != kSecretLength)
        return false;
    for (char c : secret)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

std::wstring HighscoreRequests::GetRetrievePath() const
{
    return L"retrieve/" + rest::PercentEncode(versionId);
}

void HighscoreRequests::SubmitScore(const std::wstring& name, float score)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // A second submit while either request runs is dropped, not queued.
    if (submitting.load() || retrieving.load())
        return;
    ownEntry = HighscoreEntry{name, score};
    submitting.exchange(1);
    retrieving.exchange(0);
    failed.exchange(0);
    // The own entry and the flags are set before this test, so a refused submit still records the
    // entry and ends with failed 1, submitting 0.
    if (!http || !secretUsable)
    {
        Debug::LogError(secretUsable ? "The score was not posted: there is no HTTP client"
                                     : "The score was not posted: \"HighscoreServer.Secret\" is not 64 upper-case "
                                       "hexadecimal characters",
                        LogLevel::Message);
        failed.exchange(1);
        submitting.exchange(0);
        return;
    }

    // Member order as the service documents it; the library escapes quotes, backslashes and
    // control characters, and the name leaves as UTF-8.
    nlohmann::ordered_json body;
    body["version"] = rest::ToUtf8(versionId);
    body["name"] = rest::ToUtf8(name);
    body["score"] = score;
    body["secret"] = secret;
    // ResetRequestFlags bumps the generation, so a reply to this post that arrives after a reset
    // fails the test in OnSubmitResponse.
    const uint32_t sent = generation;
    // A reply that arrives after the last shared_ptr is gone finds nothing to lock and does
    // nothing.
    std::weak_ptr<HighscoreRequests> self = weak_from_this();
    http->PostJSON(baseUrl, L"insert", body,
                   [self, sent](uint16_t status)
                   {
                       if (auto requests = self.lock())
                           requests->OnSubmitResponse(sent, status);
                   });
}

void HighscoreRequests::OnSubmitResponse(uint32_t sent, uint16_t status)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (sent != generation || !submitting.load())
        return;
    lastReplyStatus.exchange(status);
    // The fetch starts while submitting is still 1 and sets retrieving first, so IsIdle never
    // reads true between the two requests.
    if (status == 200)
        RequestHighscoresLocked();
    else
        failed.exchange(1);
    submitting.exchange(0);
}

void HighscoreRequests::RequestHighscores()
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    RequestHighscoresLocked();
}

void HighscoreRequests::RequestHighscoresLocked()
{
    // A fetch already running is not restarted; its reply fills the list.
    if (retrieving.load())
        return;
    // Cleared before asking, so GetEntries shows an empty list rather than the old one while
    // waiting.
    entries.clear();
    retrieving.exchange(1);
    // SubmitScore already refuses a null manager, so only RequestHighscores reaches this branch.
    if (!http)
    {
        failed.exchange(1);
        retrieving.exchange(0);
        return;
    }
    const uint32_t sent = generation;
    std::weak_ptr<HighscoreRequests> self = weak_from_this();
    http->GetJSON(baseUrl, GetRetrievePath(),
                  [self, sent](uint16_t status, const nlohmann::json& value)
                  {
                      if (auto requests = self.lock())
                          requests->OnHighscoresResponse(sent, status, value);
                  });
}

void HighscoreRequests::OnHighscoresResponse(uint32_t sent, uint16_t status, const nlohmann::json& value)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (sent != generation || !retrieving.load())
        return;
    lastReplyStatus.exchange(status);
    // Status 0 (no answer) also fails here. A 200 whose JSON is not an array, such as an object,
    // leaves the list empty without setting failed.
    if (status != 200 || value.is_discarded())
        failed.exchange(1);
    else if (value.is_array())
    {
        for (const nlohmann::json& element : value)
        {
            // Non-objects and entries missing a key are skipped quietly, unlike the type mismatch
            // below.
            if (!element.is_object() || !element.contains("name") || !element.contains("score"))
                continue;
            const nlohmann::json& name = element["name"];
            const nlohmann::json& score = element["score"];
            // The service sends the score as a decimal text; anything else means the reply is not
            // what this client understands, and a half-read list is not shown.
            if (!name.is_string() || !score.is_string())
            {
                Debug::LogError("High-score list: an entry's name or score is not a text", LogLevel::Message);
                entries.clear();
                failed.exchange(1);
                break;
            }
            // atof gives 0 for text that does not start with a number; "12.5" becomes 12.5f.
            entries.push_back(HighscoreEntry{rest::FromUtf8(name.get<std::string>()),
                                             static_cast<float>(std::atof(score.get<std::string>().c_str()))});
        }
    }
    // Cleared after the list is filled and while the lock is still held, so a poller that sees 0
    // and then calls GetEntries gets the finished list.
    retrieving.exchange(0);
}

bool HighscoreRequests::ResetRequestFlags()
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // The new generation is what invalidates replies already sent; clearing the flags alone would
    // let a late reply set them again.
    ++generation;
    lastReplyStatus.exchange(0);
    submitting.exchange(0);
    const bool wasRetrieving = retrieving.exchange(0) != 0;
    failed.exchange(0);
    return wasRetrieving;
}

std::vector<HighscoreEntry> HighscoreRequests::GetEntries() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // The copy is taken under the lock, so a later reply cannot change the caller's vector.
    return entries;
}

HighscoreEntry HighscoreRequests::GetOwnEntry() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    return ownEntry;
}
