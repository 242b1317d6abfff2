#pragma once
// One contact between two colliders A and B, as the narrow phase reports it and every collision
// callback receives it.
#include "platform/math/XMath.h"

struct CollisionInfo
{
    // World point on A's surface, the deepest point of A inside B.
    DirectX::XMFLOAT3 pointA{0.0f, 0.0f, 0.0f};
    // World point on B's surface, the deepest point of B inside A.
    DirectX::XMFLOAT3 pointB{0.0f, 0.0f, 0.0f};
    // Unit vector from B towards A: moving A by depth along it separates the two.
    DirectX::XMFLOAT3 normal{0.0f, 0.0f, 0.0f};
    // Unit vectors perpendicular to the normal; tangent2 = cross(normal, tangent1).
    DirectX::XMFLOAT3 tangent1{0.0f, 0.0f, 0.0f};
    DirectX::XMFLOAT3 tangent2{0.0f, 0.0f, 0.0f};
    // Penetration depth, not negative.
    float depth = 0.0f;

    // The same contact seen from B: the points swap, normal and tangents turn round.
    void Mirror();
};

static_assert(sizeof(CollisionInfo) == 64, "CollisionInfo is a 64-byte record");

inline void CollisionInfo::Mirror()
{
    const DirectX::XMFLOAT3 a = pointA;
    pointA = pointB;
    pointB = a;
    normal = DirectX::XMFLOAT3(-normal.x, -normal.y, -normal.z);
    tangent1 = DirectX::XMFLOAT3(-tangent1.x, -tangent1.y, -tangent1.z);
    tangent2 = DirectX::XMFLOAT3(-tangent2.x, -tangent2.y, -tangent2.z);
}
