#pragma once
// A collider's support function taken once for one narrow-phase search. The figures the collider's
// own Support reads afresh on every call (world position, rotation, scale and the axes and core
// segment made from them) are worked out here once, by the same arithmetic, so every point this
// gives equals, bit for bit, the one the collider would give while it stays where it is. Shapes
// without figures of their own here, and every collider in swept-motion mode, are asked through the
// collider itself.
#include "platform/math/XMath.h"

class ICollideable;

class SupportMap
{
public:
    explicit SupportMap(ICollideable* collider);

    // The world point of the shape farthest along the unit direction, as collider->Support gives it.
    DirectX::XMFLOAT3 Support(const DirectX::XMFLOAT3& direction) const;

private:
    enum class Kind
    {
        Collider,
        Sphere,
        Box,
        Capsule,
        Slab,
    };

    ICollideable* collider;
    Kind kind = Kind::Collider;
    // Sphere: centre and radius. Box: centre and the three world half-axes. Capsule: the core's end
    // points in first and second and the radius. Slab: the unit normal, the two tangents scaled by
    // the half extent, and the top face's height.
    DirectX::XMVECTOR first{};
    DirectX::XMVECTOR second{};
    DirectX::XMVECTOR axes[3]{};
    float radius = 0.0f;
};
