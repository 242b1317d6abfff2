#pragma once
// The high-score requests of the player's scoring: a won round posts its time to the service's
// "insert" and, on status 200, fetches "retrieve/" + version id; a lost round only fetches. The
// state replies may touch (the three flags, the list) lives here and is shared with the replies in
// flight, so a reply that arrives after the player is gone touches only this object, never the
// player. Each round start opens a new request generation: a reply of an earlier one is ignored.

#include <nlohmann/json_fwd.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class HTTPManager;

// One row of the high-score list: a name and a time in seconds.
struct HighscoreEntry
{
    std::wstring name;
    float score = 0.0f;
};

class HighscoreRequests : public std::enable_shared_from_this<HighscoreRequests>
{
public:
    // The shared secret is exactly this many upper-case hexadecimal characters.
    static constexpr size_t kSecretLength = 64;

    // Reads "HighscoreServer.URL" and "HighscoreServer.Secret". With a secret not of the right form
    // every post fails at once with a logged error (never the value); a null manager fails every request.
    static std::shared_ptr<HighscoreRequests> Create(HTTPManager* http, const std::wstring& versionId);

    // Nothing while a request is in flight. Otherwise own entry = (name, score), flags 1, 0, 0 and
    // the post goes out.
    void SubmitScore(const std::wstring& name, float score);
    // Nothing while the list is being fetched. Otherwise empties the list, sets retrieving and asks.
    void RequestHighscores();
    // New generation (replies in flight are ignored from now on); clears the three flags and
    // returns the old retrieving flag.
    bool ResetRequestFlags();

    // Reply handlers of the generation that sent the request; run on the client's worker threads.
    void OnSubmitResponse(uint32_t generation, uint16_t status);
    void OnHighscoresResponse(uint32_t generation, uint16_t status, const nlohmann::json& value);

    bool IsSubmitting() const { return submitting.load() != 0; }
    bool IsRetrieving() const { return retrieving.load() != 0; }
    bool HasRequestFailed() const { return failed.load() != 0; }
    bool IsIdle() const { return !IsSubmitting() && !IsRetrieving(); }
    // The status the last reply of the current generation came with (0: no answer, or none yet).
    uint16_t GetLastReplyStatus() const { return lastReplyStatus.load(); }

    // A copy of the list as received (the service's order); complete once IsIdle.
    std::vector<HighscoreEntry> GetEntries() const;
    HighscoreEntry GetOwnEntry() const;
    const std::wstring& GetVersionId() const { return versionId; }
    const std::wstring& GetBaseUrl() const { return baseUrl; }
    // "retrieve/" + the percent-encoded version id.
    std::wstring GetRetrievePath() const;

    // True when `secret` is 64 characters of 0-9 and A-F.
    static bool IsSecretWellFormed(const std::string& secret);

private:
    HighscoreRequests(HTTPManager* http, const std::wstring& versionId);
    // Caller holds the lock.
    void RequestHighscoresLocked();

    HTTPManager* http = nullptr;
    std::wstring baseUrl;
    std::wstring versionId;
    std::string secret;
    bool secretUsable = false;

    // Written by exchange only, read without the lock by the game thread.
    std::atomic<uint8_t> submitting{0};
    std::atomic<uint8_t> retrieving{0};
    std::atomic<uint8_t> failed{0};
    std::atomic<uint16_t> lastReplyStatus{0};

    // Guards the generation test and every change that follows it, the list and the own entry.
    // Recursive: a request refused at shutdown answers on the calling thread at once.
    mutable std::recursive_mutex mutex;
    uint32_t generation = 0;
    HighscoreEntry ownEntry;
    std::vector<HighscoreEntry> entries;
};
