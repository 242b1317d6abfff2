#pragma once
// The Zorvat meter and the high-score state of the player: the one pool that kills fill and play,
// hits and skills drain, the player's own submitted result, the list from the high-score service
// and the three request flags that the service's replies change from pool threads.

#include "scene/Component.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class GameObject;

// One row of the high-score list: a name and a time in seconds.
struct HighscoreEntry
{
    std::wstring name;
    float score = 0.0f;
};

class ScoringSystem : public Component<GameObject>
{
public:
    // Pool and initial pool = initialPool; the version id is "Global.Version" followed by
    // "Global.Difficulty".
    ScoringSystem(ComponentOwner<GameObject>* owner, float initialPool);

    // Posts the pool as the watch "ZorvatPoints" once per fixed step.
    void FixedUpdate() override;
    // A new round starts with the initial pool.
    void Reset() override;

    // pool += x, unchecked.
    void AddPoints(float x);
    // Takes x from the pool, never below 0. Returns the new pool, or the pool before the call when
    // x was larger than it.
    float SpendPoints(float x);
    float GetPoints() const { return pool; }
    float GetInitialPool() const { return initialPool; }
    bool CanSpend(float x) const { return x <= pool; }

    // The watch text for the pool: "ZorvatPool: " and the pool with six decimals.
    static std::string FormatWatch(float pool);

    // High scores. A win submits the round's time under the name; a loss asks for the list only.
    void SubmitScore(const std::wstring& name);
    void RequestHighscores();
    // Clears submitting, retrieving and failed; returns the old retrieving flag.
    bool ResetRequestFlags();
    bool HasRequestFailed() const { return failed.load() != 0; }
    bool IsIdle() const { return submitting.load() == 0 && retrieving.load() == 0; }

    const std::vector<HighscoreEntry>& GetEntries() const { return entries; }
    const HighscoreEntry& GetOwnEntry() const { return ownEntry; }
    const std::wstring& GetVersionId() const { return versionId; }

private:
    std::atomic<uint8_t> submitting{0};
    std::atomic<uint8_t> retrieving{0};
    std::atomic<uint8_t> failed{0};
    HighscoreEntry ownEntry;
    std::vector<HighscoreEntry> entries;
    std::wstring versionId;
    float initialPool = 0.0f;
    float pool = 0.0f;
};
