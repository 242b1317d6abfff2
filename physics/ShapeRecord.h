#pragma once
// The world-space figures of a collider's shape that the closed-form contact tests read, taken in
// one go: a sphere or a capsule as its core segment and radius, a box as its centre and axes. The
// collision step keeps one per active collider while nothing moves, so a collider met by many
// neighbours is measured once instead of once per pair.
#include "physics/ICollideable.h"
#include "platform/math/XMath.h"

struct ShapeRecord
{
    ColliderShape shape = ColliderShape::Other;
    // Swept shapes reach along their path, which the figures below do not describe.
    bool sweeping = false;

    // Sphere (p = q, the centre) and capsule: the core segment from p to q and the radius.
    DirectX::XMVECTOR p{};
    DirectX::XMVECTOR q{};
    float radius = 0.0f;

    // Box: the centre, the three world half-axes, their directions (zero for a flat axis) and their
    // lengths, the half extents.
    DirectX::XMVECTOR centre{};
    DirectX::XMVECTOR axes[3]{};
    DirectX::XMVECTOR units[3]{};
    float extents[3] = {0.0f, 0.0f, 0.0f};

    // The figures of the collider as it stands; only the shape for planes and other shapes.
    static ShapeRecord Of(ICollideable* collider);
    // Of, written over a record: only the figures of the collider's shape are replaced, the others
    // keep what they held.
    static void Measure(ICollideable* collider, ShapeRecord& record);
};
