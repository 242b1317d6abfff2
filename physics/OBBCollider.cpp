/*
 * Makes a box collider whose half extents are the node's local scale, so the world scale and
 * rotation give the world box without separate extent fields. Both constructors tag the shape and
 * then set the extents, which also builds the wireframe cube. GetBoundingSphere and Support both
 * widen the box by the collider's sweep. ComputeInertia uses the solid-box formula on full edges
 * of 2s.
 */
#include "physics/OBBCollider.h"

#include "graphics/CubeGeometry.h"

using namespace DirectX;

OBBCollider::OBBCollider(ComponentOwner<GameObject>* owner, const XMFLOAT3& halfExtents, bool registerCollider)
    : ICollideable(owner, registerCollider)
{
    shape = ColliderShape::Box;
    SetHalfExtents(halfExtents);
}

OBBCollider::OBBCollider(ComponentOwner<GameObject>* owner, ICollideable* parentCollider, const XMFLOAT3& halfExtents)
    : ICollideable(owner, parentCollider)
{
    shape = ColliderShape::Box;
    SetHalfExtents(halfExtents);
}

void OBBCollider::SetHalfExtents(const XMFLOAT3& halfExtents)
{
    SetScale(halfExtents);
    CreateAppearance();
}

void OBBCollider::CreateAppearance()
{
    // The cube's corners at -1 and 1 become the box's corners under the collider's node.
    static CubeGeometry* const geometry = new CubeGeometry();
    BuildAppearance(geometry);
}

void OBBCollider::GetWorldAxes(XMVECTOR axes[3])
{
    const XMVECTOR q = XMLoadFloat4(&GetWorldRotation());
    const XMFLOAT3& s = GetWorldScale();
    axes[0] = XMVector3Rotate(XMVectorSet(s.x, 0.0f, 0.0f, 0.0f), q);
    axes[1] = XMVector3Rotate(XMVectorSet(0.0f, s.y, 0.0f, 0.0f), q);
    axes[2] = XMVector3Rotate(XMVectorSet(0.0f, 0.0f, s.z, 0.0f), q);
}

BoundingSphere OBBCollider::GetBoundingSphere()
{
    BoundingSphere sphere;
    sphere.centre = GetWorldPosition();
    const XMFLOAT3& s = GetWorldScale();
    // The half-diagonal plus the length of the sweep vector, so the sphere still holds the box
    // after its motion; e.g. s = (1, 2, 2) gives a half-diagonal of 3.
    sphere.radius = XMVectorGetX(XMVector3Length(XMLoadFloat3(&s))) + XMVectorGetX(XMVector3Length(SweepFromNode()));
    return sphere;
}

XMFLOAT3 OBBCollider::Support(const XMFLOAT3& direction)
{
    const XMVECTOR d = XMLoadFloat3(&direction);
    const XMFLOAT3 centre = GetWorldPosition();
    const XMVECTOR q = XMLoadFloat4(&GetWorldRotation());
    const XMFLOAT3& s = GetWorldScale();

    XMVECTOR p = XMLoadFloat3(&centre);
    const XMVECTOR m = SweepRecorded();
    // The sweep is added only when it points along d, so the support is that of the box stretched
    // along its motion.
    if (XMVectorGetX(XMVector3Dot(m, d)) > 0.0f)
        p = XMVectorAdd(p, m);

    const XMVECTOR axes[3] = {XMVector3Rotate(XMVectorSet(s.x, 0.0f, 0.0f, 0.0f), q),
                              XMVector3Rotate(XMVectorSet(0.0f, s.y, 0.0f, 0.0f), q),
                              XMVector3Rotate(XMVectorSet(0.0f, 0.0f, s.z, 0.0f), q)};
    // A direction exactly perpendicular to an axis takes its negative side.
    for (const XMVECTOR& axis : axes)
        p = XMVectorGetX(XMVector3Dot(axis, d)) > 0.0f ? XMVectorAdd(p, axis) : XMVectorSubtract(p, axis);

    XMFLOAT3 result;
    XMStoreFloat3(&result, p);
    return result;
}

XMFLOAT3 OBBCollider::ComputeInertia(float mass)
{
    const XMFLOAT3& s = GetWorldScale();
    // 0.083333336 is 1/12 in float, and 4 s^2 is the square of a full edge; e.g. mass 12 and s =
    // (1, 1, 1) give 8 about each axis.
    const float k = mass * 0.083333336f;
    return XMFLOAT3(k * (4.0f * s.y * s.y + 4.0f * s.z * s.z), k * (4.0f * s.x * s.x + 4.0f * s.z * s.z),
                    k * (4.0f * s.x * s.x + 4.0f * s.y * s.y));
}
