/*
 * Builds a sphere collider whose radius lives in its node's scale, and answers the physics queries
 * for it: bounding sphere, support point and inertia. Both constructors set the shape tag before
 * SetRadius, which scales the node and rebuilds the shared wireframe. Each query reads the world
 * scale and the sweep vector afresh.
 */
#include "physics/SphereCollider.h"

#include "graphics/SphereGeometry.h"

#include <algorithm>

using namespace DirectX;

SphereCollider::SphereCollider(ComponentOwner<GameObject>* owner, float radius, bool registerCollider)
    : ICollideable(owner, registerCollider)
{
    shape = ColliderShape::Sphere;
    SetRadius(radius);
}

SphereCollider::SphereCollider(ComponentOwner<GameObject>* owner, ICollideable* parentCollider, float radius)
    : ICollideable(owner, parentCollider)
{
    shape = ColliderShape::Sphere;
    SetRadius(radius);
}

void SphereCollider::SetRadius(float radius)
{
    // SetScale marks the node's matrices and world scale stale.
    SetScale(radius, radius, radius);
    CreateAppearance();
}

void SphereCollider::CreateAppearance()
{
    // Every sphere appearance draws the same unit sphere, scaled by the collider's node; it lives
    // until the process ends.
    static SphereGeometry* const geometry = new SphereGeometry(2);
    BuildAppearance(geometry);
}

float SphereCollider::GetRadius()
{
    const XMFLOAT3& s = GetWorldScale();
    // Non-uniform world scale still yields a sphere, using the largest factor: scale (1, 2, 3)
    // gives radius 3.
    return std::max(s.x, std::max(s.y, s.z));
}

BoundingSphere SphereCollider::GetBoundingSphere()
{
    BoundingSphere sphere;
    sphere.centre = GetWorldPosition();
    // Adding the sweep's length makes the sphere cover the whole path. Radius 1 with sweep (3, 4,
    // 0) gives 1 + 5 = 6.
    sphere.radius = GetRadius() + XMVectorGetX(XMVector3Length(SweepFromNode()));
    return sphere;
}

XMFLOAT3 SphereCollider::Support(const XMFLOAT3& direction)
{
    const XMVECTOR d = XMLoadFloat3(&direction);
    const XMFLOAT3 centre = GetWorldPosition();
    XMVECTOR p = XMVectorAdd(XMLoadFloat3(&centre), XMVectorScale(d, GetRadius()));
    const XMVECTOR m = SweepFromNode();
    // The sweep moves the point only when it leans toward the direction, so the result is the
    // farthest point of the sphere swept along that vector.
    if (XMVectorGetX(XMVector3Dot(m, d)) > 0.0f)
        p = XMVectorAdd(p, m);
    XMFLOAT3 result;
    XMStoreFloat3(&result, p);
    return result;
}

XMFLOAT3 SphereCollider::ComputeInertia(float mass)
{
    const float r = GetRadius();
    // Mass 5 and radius 2 give 0.4 × 5 × 4 = 8 on each axis.
    const float i = 0.4f * mass * r * r;
    return XMFLOAT3(i, i, i);
}
