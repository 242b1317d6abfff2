#pragma once
// A collider's support function taken once for one narrow-phase search. The figures the collider's
// own Support reads afresh on every call (world position, rotation, scale and the axes and core
// segment made from them) are worked out here once, by the same arithmetic, so every point this
// gives equals, bit for bit, the one the collider would give while it stays where it is. Shapes
// without figures of their own here, and every collider in swept-motion mode, are asked through the
// collider itself.
#include "platform/math/XMath.h"

#include <cstdint>
#include <cstring>

class ICollideable;

class SupportMap
{
public:
    explicit SupportMap(ICollideable* collider);

    // The world point of the shape farthest along the unit direction, as collider->Support gives it.
    // Defined inline: each step of a search asks for two of these.
    DirectX::XMFLOAT3 Support(const DirectX::XMFLOAT3& direction) const;

private:
    DirectX::XMFLOAT3 SupportOfCollider(const DirectX::XMFLOAT3& direction) const;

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
    // Slab: how far the bottom face lies below the origin along the normal, negated.
    float bottom = 0.0f;
};

inline DirectX::XMFLOAT3 SupportMap::Support(const DirectX::XMFLOAT3& direction) const
{
    // Plain floats, term by term as the vector functions work them. The side of a box or slab axis is
    // taken without a branch, which the searches' turning directions would mostly mispredict: p - a
    // is p + (-a), and -a is a with its sign bit flipped.
    const float dx = direction.x, dy = direction.y, dz = direction.z;
    const auto along = [dx, dy, dz](const DirectX::XMVECTOR& v) { return v.v[0] * dx + v.v[1] * dy + v.v[2] * dz; };
    const auto signFlip = [](float dot) { return static_cast<uint32_t>(!(dot > 0.0f)) << 31; };
    const auto flipped = [](float value, uint32_t flip)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        bits ^= flip;
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    };
    switch (kind)
    {
    case Kind::Sphere:
        return DirectX::XMFLOAT3(first.v[0] + dx * radius, first.v[1] + dy * radius, first.v[2] + dz * radius);
    case Kind::Box:
    {
        float px = first.v[0], py = first.v[1], pz = first.v[2];
        for (const DirectX::XMVECTOR& axis : axes)
        {
            // A direction exactly perpendicular to an axis takes its negative side.
            const uint32_t flip = signFlip(along(axis));
            px += flipped(axis.v[0], flip);
            py += flipped(axis.v[1], flip);
            pz += flipped(axis.v[2], flip);
        }
        return DirectX::XMFLOAT3(px, py, pz);
    }
    case Kind::Capsule:
    {
        const DirectX::XMVECTOR& end = along(second) > along(first) ? second : first;
        return DirectX::XMFLOAT3(end.v[0] + dx * radius, end.v[1] + dy * radius, end.v[2] + dz * radius);
    }
    case Kind::Slab:
    {
        const float height = along(first) > 0.0f ? radius : bottom;
        float px = first.v[0] * height, py = first.v[1] * height, pz = first.v[2] * height;
        for (int i = 1; i < 3; ++i)
        {
            const uint32_t flip = signFlip(along(axes[i]));
            px += flipped(axes[i].v[0], flip);
            py += flipped(axes[i].v[1], flip);
            pz += flipped(axes[i].v[2], flip);
        }
        return DirectX::XMFLOAT3(px, py, pz);
    }
    default:
        return SupportOfCollider(direction);
    }
}
