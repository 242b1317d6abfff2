#pragma once
// How enemies aim: the horizontal unit direction from one node to another and the turn about the
// vertical axis that points a node's +z at a target.
#include "platform/math/XMath.h"

class Transformation;

namespace EnemySteering
{
// (to - from) with y = 0, normalised; zero when the two stand on one vertical line.
DirectX::XMFLOAT3 HorizontalDirection(const DirectX::XMFLOAT3& from, const DirectX::XMFLOAT3& to);
// The yaw angle whose rotation turns (0, 0, 1) into the horizontal direction from `from` to `to`:
// the angle between them, negative when `from` lies east (+x) of `to`.
float FacingAngle(const DirectX::XMFLOAT3& from, const DirectX::XMFLOAT3& to);
// Sets the node's local rotation to the turn by FacingAngle about the y axis.
void FaceTarget(Transformation& node, Transformation& target);
}   // namespace EnemySteering
