#include "scene/Animatable.h"

#include "core/MyTime.h"
#include "scene/AnimatedJoint.h"

#include <algorithm>

namespace
{
// Shorter animations are ignored: dividing by them would blow the normalised time up.
constexpr float kMinimumDurationSeconds = 0.001f;
constexpr float kNoDuration = -1.0f;
}   // namespace

void Animatable::AddJoint(AnimatedJoint* joint)
{
    joints.push_back(joint);
}

void Animatable::AddAnimation(int32_t id, float durationSeconds)
{
    if (durationSeconds > kMinimumDurationSeconds)
        durations.emplace(id, durationSeconds);
}

float Animatable::GetDuration(int32_t id) const
{
    const auto found = durations.find(id);
    return found == durations.end() ? kNoDuration : found->second;
}

void Animatable::Play(int32_t id)
{
    Advance(id, true);
}

void Animatable::PlayWithoutReset(int32_t id)
{
    Advance(id, false);
}

void Animatable::Advance(int32_t id, bool resetOnSwitch)
{
    if (id != currentAnimation)
    {
        currentAnimation = id;
        if (resetOnSwitch)
            ResetPose();
    }
    const float duration = GetDuration(id);
    if (duration == kNoDuration)
        return;
    time += static_cast<float>(MyTime::Instance()->deltaTime);
    // One wrap per frame, not a modulo: a frame longer than the animation ends clamped at its end.
    if (time > duration)
        time -= duration;
    time = std::min(std::max(time, 0.0f), duration);
    ApplyToJoints(id, time / duration);
}

void Animatable::ResetPose()
{
    time = 0.0f;
    for (AnimatedJoint* joint : joints)
        joint->ResetRotation();
}

void Animatable::ApplyToJoints(int32_t id, float t)
{
    for (AnimatedJoint* joint : joints)
        joint->Apply(id, t);
}
