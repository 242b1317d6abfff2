#pragma once
// The Zorvat meter and the high-score state of the player: the one pool that kills fill and play,
// hits and skills drain, the player's own submitted result, the list from the high-score service
// and the three request flags that the service's replies change from pool threads.

#include "game/HighscoreRequests.h"
#include "scene/Component.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GameObject;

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

    // High scores, through the application's HTTP client. A win posts the round's time (scaled game
    // time since the last time reset) under the name and, on status 200, fetches the list; a loss
    // fetches the list only. Replies arrive on the client's worker threads.
    void SubmitScore(const std::wstring& name);
    void RequestHighscores();
    // Clears submitting, retrieving and failed and ignores every reply still on its way; returns
    // the old retrieving flag.
    bool ResetRequestFlags();
    bool HasRequestFailed() const { return requests->HasRequestFailed(); }
    bool IsIdle() const { return requests->IsIdle(); }
    bool IsSubmitting() const { return requests->IsSubmitting(); }
    bool IsRetrieving() const { return requests->IsRetrieving(); }

    // A copy of the list; complete once IsIdle.
    std::vector<HighscoreEntry> GetEntries() const { return requests->GetEntries(); }
    HighscoreEntry GetOwnEntry() const { return requests->GetOwnEntry(); }
    const std::wstring& GetVersionId() const { return versionId; }

private:
    std::wstring versionId;
    // Shared with the replies in flight, so a late reply never touches a deleted player.
    std::shared_ptr<HighscoreRequests> requests;
    float initialPool = 0.0f;
    float pool = 0.0f;
};
