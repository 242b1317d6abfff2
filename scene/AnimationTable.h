#pragma once
// The stick figures' keyframed animations, written into the program: one row per body part and
// group of animation ids that share a keyframe list. Angles are radians about x (pitch), y (yaw)
// and z (roll); the AnimationManager turns them into quaternions.
#include <cstdint>
#include <vector>

struct KeyframeAngles
{
    float time;   // normalised, 0 to 1 over the animation
    float x;
    float y;
    float z;
};

struct AnimationTableRow
{
    const wchar_t* bodyPart;
    std::vector<int32_t> ids;   // each id receives the same list
    std::vector<KeyframeAngles> keyframes;
};

// Every row, body parts in the order their sets are built.
const std::vector<AnimationTableRow>& AnimationTable();
