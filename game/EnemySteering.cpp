/*
 * Aims enemies about the vertical axis only. HorizontalDirection drops height, FacingAngle turns
 * that direction into a signed yaw, and FaceTarget writes the yaw as a quaternion and marks the
 * node's cached matrices stale.
 */
#include "game/EnemySteering.h"

#include "scene/Transformation.h"

#include <algorithm>
#include <cmath>

using namespace DirectX;

namespace EnemySteering
{
XMFLOAT3 HorizontalDirection(const XMFLOAT3& from, const XMFLOAT3& to)
{
    const float dx = to.x - from.x;
    const float dz = to.z - from.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    // The negated test also sends a NaN length to the zero vector.
    if (!(length > 0.0f))
        return XMFLOAT3(0.0f, 0.0f, 0.0f);
    return XMFLOAT3(dx / length, 0.0f, dz / length);
}

float FacingAngle(const XMFLOAT3& from, const XMFLOAT3& to)
{
    const XMFLOAT3 d = HorizontalDirection(from, to);
    // The dot product with (0, 0, 1) is d.z; the clamp keeps acos defined under rounding.
    float angle = std::acos(std::clamp(d.z, -1.0f, 1.0f));
    // Example: from (0, 0, 0) to (1, 0, 0) gives d = (1, 0, 0) and acos(0) = π/2, which stays
    // positive because from.x is smaller.
    if (from.x > to.x)
        angle = -angle;
    return angle;
}

void FaceTarget(Transformation& node, Transformation& target)
{
    const float angle = FacingAngle(node.GetWorldPosition(), target.GetWorldPosition());
    // Half-angle quaternion about y. An angle of π/2 stores sin and cos of π/4, about 0.707 each.
    node.SetRotation(0.0f, std::sin(angle * 0.5f), 0.0f, std::cos(angle * 0.5f));
    node.MarkMatricesDirty();
    node.MarkWorldRotationDirty();
}
}   // namespace EnemySteering
