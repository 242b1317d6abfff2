#include "game/ScoringSystem.h"

#include "core/Configuration.h"
#include "core/Debug.h"
#include "core/MyTime.h"

#include <cstdio>

ScoringSystem::ScoringSystem(ComponentOwner<GameObject>* owner, float initialPool)
    : Component<GameObject>(owner), initialPool(initialPool), pool(initialPool)
{
    // The version is narrow text widened character by character; the difficulty is wide already.
    const std::string version = Configuration::GetString("Global.Version", "");
    versionId.assign(version.begin(), version.end());
    versionId += Configuration::GetWString("Global.Difficulty", std::wstring());
}

void ScoringSystem::FixedUpdate()
{
    Debug::SetWatch("ZorvatPoints", FormatWatch(pool));
}

void ScoringSystem::Reset()
{
    pool = initialPool;
}

void ScoringSystem::AddPoints(float x)
{
    pool += x;
}

float ScoringSystem::SpendPoints(float x)
{
    if (x > pool)
    {
        const float before = pool;
        pool = 0.0f;
        return before;
    }
    pool -= x;
    return pool;
}

std::string ScoringSystem::FormatWatch(float value)
{
    char text[64];
    std::snprintf(text, sizeof(text), "ZorvatPool: %f", value);
    return text;
}

void ScoringSystem::SubmitScore(const std::wstring& name)
{
    if (submitting.load() != 0 || retrieving.load() != 0)
        return;
    // The score is the round's game time: scaled seconds since the round's time reset.
    ownEntry.name = name;
    ownEntry.score = MyTime::Instance()->GetTotalScaledTime();
    // The post to the high-score service and its reply belong to the HTTP client; until it is
    // wired here no request goes out and no flag is raised.
}

void ScoringSystem::RequestHighscores()
{
    // The list request belongs to the HTTP client; without it the list stays as it is.
}

bool ScoringSystem::ResetRequestFlags()
{
    submitting.exchange(0);
    const bool wasRetrieving = retrieving.exchange(0) != 0;
    failed.exchange(0);
    return wasRetrieving;
}
