/*
 * Stores one keyframe list per animation id. On Apply it finds the first pair of neighbouring keys
 * whose times bracket t and sets the joint's rotation by spherical interpolation between their
 * quaternions.
 */
#include "scene/AnimatedJoint.h"

#include "scene/GameObject.h"

using namespace DirectX;

AnimatedJoint::AnimatedJoint(ComponentOwner<GameObject>* owner, const Transformation& transformation)
    : Joint(owner, transformation)
{
}

AnimatedJoint::~AnimatedJoint() = default;

void AnimatedJoint::AddKeyframes(int32_t id, const KeyframeList& keyframes)
{
    animations.emplace(id, keyframes);
}

void AnimatedJoint::AddAnimations(const AnimationSet& set)
{
    for (const auto& [id, keyframes] : set)
        AddKeyframes(id, keyframes);
}

void AnimatedJoint::ResetRotation()
{
    SetRotation(0.0f, 0.0f, 0.0f, 1.0f);
}

void AnimatedJoint::Apply(int32_t id, float t)
{
    const auto found = animations.find(id);
    if (found == animations.end())
        return;
    const KeyframeList& keys = found->second;
    // The scan runs in list order, so a t equal to a shared boundary key matches the earlier pair.
    for (size_t i = 0; i + 1 < keys.size(); ++i)
    {
        const Keyframe& from = keys[i];
        const Keyframe& to = keys[i + 1];
        if (!(from.time <= t && t <= to.time))
            continue;
        // A pair of keys at one time has no span to divide by: t sits on the later key.
        const float span = to.time - from.time;
        // Example: keys at 0.2 and 0.6 with t = 0.5 give f = 0.3 / 0.4 = 0.75.
        const float f = span > 0.0f ? (t - from.time) / span : 1.0f;
        SetRotation(XMQuaternionSlerp(XMLoadFloat4(&from.rotation), XMLoadFloat4(&to.rotation), f));
        return;
    }
}
