/*
 * Fills a SupportMap's cached figures once from its collider, chosen by the collider's shape tag,
 * and leaves every other case to the collider's own Support.
 */
#include "physics/SupportMap.h"

#include "physics/BinaryCollider.h"
#include "physics/CapsuleCollider.h"
#include "physics/OBBCollider.h"
#include "physics/SphereCollider.h"

using namespace DirectX;

SupportMap::SupportMap(ICollideable* collider) : collider(collider)
{
    // A swept shape reaches along its path, which the collider alone describes.
    if (collider->IsSweeping())
        return;
    // The static casts rely on the shape tag matching the concrete class. Shapes not listed keep
    // kind Collider.
    switch (collider->GetShape())
    {
    case ColliderShape::Sphere:
    {
        auto* sphere = static_cast<SphereCollider*>(collider);
        const XMFLOAT3 centre = sphere->GetWorldPosition();
        first = XMLoadFloat3(&centre);
        radius = sphere->GetRadius();
        kind = Kind::Sphere;
        break;
    }
    case ColliderShape::Box:
    {
        auto* box = static_cast<OBBCollider*>(collider);
        const XMFLOAT3 centre = box->GetWorldPosition();
        first = XMLoadFloat3(&centre);
        const XMVECTOR q = XMLoadFloat4(&box->GetWorldRotation());
        const XMFLOAT3& s = box->GetWorldScale();
        // Each world half-axis is the local unit axis times the world scale, then rotated. An
        // unrotated box of scale (2, 1, 1) gets axes[0] = (2, 0, 0).
        axes[0] = XMVector3Rotate(XMVectorSet(s.x, 0.0f, 0.0f, 0.0f), q);
        axes[1] = XMVector3Rotate(XMVectorSet(0.0f, s.y, 0.0f, 0.0f), q);
        axes[2] = XMVector3Rotate(XMVectorSet(0.0f, 0.0f, s.z, 0.0f), q);
        kind = Kind::Box;
        break;
    }
    case ColliderShape::Capsule:
        // GetCore writes the core's end points and the radius straight into the fields.
        static_cast<CapsuleCollider*>(collider)->GetCore(first, second, radius);
        kind = Kind::Capsule;
        break;
    case ColliderShape::Plane:
    {
        auto* slab = static_cast<BinaryCollider*>(collider);
        // Here first holds the unit normal rather than a centre; Support scales it by the top
        // height or by bottom, depending on the side.
        first = XMLoadFloat3(&slab->GetNormal());
        axes[1] = XMVectorScale(XMLoadFloat3(&slab->GetTangent1()), BinaryCollider::kHalfExtent);
        axes[2] = XMVectorScale(XMLoadFloat3(&slab->GetTangent2()), BinaryCollider::kHalfExtent);
        radius = slab->GetHeight();
        // Support uses this height for directions that do not lean along the normal.
        bottom = -BinaryCollider::kHalfExtent;
        kind = Kind::Slab;
        break;
    }
    default:
        break;
    }
}

XMFLOAT3 SupportMap::SupportOfCollider(const XMFLOAT3& direction) const
{
    // Reached only for Kind::Collider, so swept colliders and unlisted shapes give exactly what
    // the collider computes.
    return collider->Support(direction);
}
