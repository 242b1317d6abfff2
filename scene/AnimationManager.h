#pragma once
// The process-wide holder of the stick figures' keyframed animations: one AnimationSet per body-part
// name, built from the program's animation table on the first request and handed out as copies.
#include "core/Singleton.h"
#include "scene/AnimationSet.h"

#include <string>
#include <unordered_map>

class AnimationManager : public Singleton<AnimationManager>
{
public:
    // Builds the sets when they do not exist yet; a copy of the body part's set, empty for a name
    // without one.
    AnimationSet GetAnimation(const std::wstring& bodyPart);

    // One set per body part holding the lists of all its rows; an id or a name that comes twice
    // keeps its first entry.
    void BuildAnimations();
    bool IsBuilt() const { return built; }
    size_t GetBodyPartCount() const { return sets.size(); }

private:
    bool built = false;
    std::unordered_map<std::wstring, AnimationSet> sets;
};
