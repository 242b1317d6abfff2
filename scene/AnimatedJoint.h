#pragma once
// A joint that takes its local rotation from keyframe lists, one per animation id, interpolating
// between the two keys around the normalised time along the shortest arc.
#include "scene/AnimationSet.h"
#include "scene/Joint.h"

#include <cstdint>

class AnimatedJoint : public Joint
{
public:
    AnimatedJoint(ComponentOwner<GameObject>* owner, const Transformation& transformation);
    ~AnimatedJoint() override;

    // Stores a copy of the list under id; an id already present keeps its first list.
    void AddKeyframes(int32_t id, const KeyframeList& keyframes);
    // AddKeyframes for every list of the set.
    void AddAnimations(const AnimationSet& set);
    const AnimationSet& GetAnimations() const { return animations; }

    // Local rotation back to the identity.
    void ResetRotation();
    // The pose of animation id at normalised time t. Nothing changes for an unknown id, a list of
    // one key, or a t outside the list's time range. Two keys at the same time give the later one.
    void Apply(int32_t id, float t);

private:
    AnimationSet animations;
};
