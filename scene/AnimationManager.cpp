#include "scene/AnimationManager.h"

#include "scene/AnimationTable.h"

using namespace DirectX;

namespace
{
Keyframe ToKeyframe(const KeyframeAngles& angles)
{
    Keyframe key;
    key.time = angles.time;
    // Roll about z first, then pitch about x, then yaw about y.
    XMStoreFloat4(&key.rotation, XMQuaternionRotationRollPitchYaw(angles.x, angles.y, angles.z));
    return key;
}
}   // namespace

AnimationSet AnimationManager::GetAnimation(const std::wstring& bodyPart)
{
    if (!built)
        BuildAnimations();
    const auto found = sets.find(bodyPart);
    return found == sets.end() ? AnimationSet() : found->second;
}

void AnimationManager::BuildAnimations()
{
    // A body part's rows are gathered into its one set: filing each row as a set of its own would
    // let the part's first row shadow every later one. A list already filed under an id stays.
    for (const AnimationTableRow& row : AnimationTable())
    {
        AnimationSet& set = sets[row.bodyPart];
        KeyframeList keyframes;
        keyframes.reserve(row.keyframes.size());
        for (const KeyframeAngles& angles : row.keyframes)
            keyframes.push_back(ToKeyframe(angles));
        for (int32_t id : row.ids)
            set.emplace(id, keyframes);
    }
    built = true;
}
