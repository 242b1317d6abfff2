#pragma once
// The persistent contact points of one pair of colliders, kept in both colliders' local frames so
// that they can be followed as the bodies move.
#include "platform/math/XMath.h"

class ICollideable;

struct ContactPoint
{
    DirectX::XMFLOAT3 localPointA{0.0f, 0.0f, 0.0f};   // in the first collider's local space
    DirectX::XMFLOAT3 localPointB{0.0f, 0.0f, 0.0f};   // in the second collider's local space
    DirectX::XMFLOAT3 worldPointA{0.0f, 0.0f, 0.0f};
    DirectX::XMFLOAT3 worldPointB{0.0f, 0.0f, 0.0f};
    float depth = 0.0f;
};

struct ContactManifold
{
    static constexpr int kMaxPoints = 4;

    ICollideable* firstCollider = nullptr;    // A of the call that created the manifold
    ICollideable* secondCollider = nullptr;   // B of that call
    float lastUpdate = 0.0f;                  // elapsed game time of the last added contact, seconds
    DirectX::XMFLOAT3 localNormalA{0.0f, 0.0f, 0.0f};
    DirectX::XMFLOAT3 localNormalB{0.0f, 0.0f, 0.0f};
    // World normal seen from the first collider (pointing from the second towards the first).
    DirectX::XMFLOAT3 normal{0.0f, 0.0f, 0.0f};
    DirectX::XMFLOAT3 tangent1{0.0f, 0.0f, 0.0f};
    DirectX::XMFLOAT3 tangent2{0.0f, 0.0f, 0.0f};
    ContactPoint points[kMaxPoints];
    int pointCount = 0;
};
