#pragma once
// One key of a joint animation: a normalised time (0 to 1 over the animation) and the joint's local
// rotation at that time. Plain 20-byte record.
#include "platform/math/XMath.h"

struct Keyframe
{
    float time = 0.0f;
    DirectX::XMFLOAT4 rotation{0.0f, 0.0f, 0.0f, 1.0f};   // quaternion x, y, z, w
};
static_assert(sizeof(Keyframe) == 20, "a keyframe is five floats");
