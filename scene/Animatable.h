#pragma once
// The animation clock of a stick figure: which animations exist and how long each lasts (seconds),
// the current animation and the time into it. Each Play advances the time by the scaled frame time
// and asks the joints for the pose at the normalised time. Mixed into the game objects that animate;
// the joints are not owned (they are components of the figure).
#include "scene/AnimationSet.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class AnimatedJoint;

class Animatable
{
public:
    Animatable() = default;
    virtual ~Animatable() = default;

    void AddJoint(AnimatedJoint* joint);
    // Registers the duration when it is above 0.001 s; an id already present keeps its first one.
    void AddAnimation(int32_t id, float durationSeconds);
    // The duration in seconds, or -1 for an id without one.
    float GetDuration(int32_t id) const;

    float GetTime() const { return time; }
    void SetTime(float seconds) { time = seconds; }
    int32_t GetCurrentAnimation() const { return currentAnimation; }

    // Switches to id (resetting the pose when it differs from the current one), advances the time by
    // the scaled frame time, wrapping once past the end and clamping to [0, duration], and applies
    // the pose. An id without a duration only switches.
    void Play(int32_t id);
    // As Play, without resetting the pose on a switch.
    void PlayWithoutReset(int32_t id);

    // Time 0 and every joint back to the identity rotation.
    virtual void ResetPose();
    // Every joint takes its pose of animation id at normalised time t, in list order.
    virtual void ApplyToJoints(int32_t id, float t);

protected:
    const std::vector<AnimatedJoint*>& GetJoints() const { return joints; }

private:
    void Advance(int32_t id, bool resetOnSwitch);

    std::vector<AnimatedJoint*> joints;
    std::unordered_map<int32_t, float, AnimationIdHash> durations;
    int32_t currentAnimation = 1;
    float time = 0.0f;
};
