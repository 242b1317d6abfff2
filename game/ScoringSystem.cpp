/*
 * Keeps the meter pool as a plain float and passes every high-score call on to one shared
 * HighscoreRequests object, created for the version id at construction. FixedUpdate only
 * republishes the pool as a debug watch.
 */
#include "game/ScoringSystem.h"

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/Debug.h"
#include "core/MyTime.h"

#include <cstdio>

ScoringSystem::ScoringSystem(ComponentOwner<GameObject>* owner, float initialPool)
    : Component<GameObject>(owner), initialPool(initialPool), pool(initialPool)
{
    // The version is narrow text widened character by character; the difficulty is wide already.
    const std::string version = Configuration::GetString("Global.Version", "");
    // Each char is copied into one wchar_t, so the id holds one character per byte of the version
    // text.
    versionId.assign(version.begin(), version.end());
    versionId += Configuration::GetWString("Global.Difficulty", std::wstring());
    requests = HighscoreRequests::Create(Application::GetHTTPManager(), versionId);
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
    // Example: with a pool of 3, spending 5 empties the pool and returns 3; spending 2 leaves 1
    // and returns 1.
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
    // The score is the round's game time: scaled seconds since the round's time reset.
    requests->SubmitScore(name, MyTime::Instance()->GetTotalScaledTime());
}

void ScoringSystem::RequestHighscores()
{
    requests->RequestHighscores();
}

bool ScoringSystem::ResetRequestFlags()
{
    return requests->ResetRequestFlags();
}
