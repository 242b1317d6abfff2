/*
 * A plane collider given by a normal and a height, with two tangents from ComputeOrthonormalBasis
 * spanning the plane. Support treats it as a box that reaches kHalfExtent along each tangent and
 * runs from -kHalfExtent up to height along the normal.
 */
#include "physics/BinaryCollider.h"

#include "core/MathHelpers.h"

using namespace DirectX;

BinaryCollider::BinaryCollider(ComponentOwner<GameObject>* owner, const XMFLOAT3& normal, float height)
    : ICollideable(owner, false), normal(normal), height(height)
{
    shape = ColliderShape::Plane;
    ComputeOrthonormalBasis(normal, tangent1, tangent2);
}

BoundingSphere BinaryCollider::GetBoundingSphere()
{
    BoundingSphere sphere;
    // A radius near float's maximum makes the sphere, centred at the origin, cover practically all
    // space.
    sphere.radius = 3.4028235e37f;
    return sphere;
}

XMFLOAT3 BinaryCollider::Support(const XMFLOAT3& direction)
{
    const XMVECTOR d = XMLoadFloat3(&direction);
    const XMVECTOR n = XMLoadFloat3(&normal);
    const XMVECTOR t1 = XMVectorScale(XMLoadFloat3(&tangent1), kHalfExtent);
    const XMVECTOR t2 = XMVectorScale(XMLoadFloat3(&tangent2), kHalfExtent);
    // Picks the box corner farthest along the direction one axis at a time; a zero dot product
    // goes to the negative side.
    XMVECTOR p = XMVectorGetX(XMVector3Dot(n, d)) > 0.0f ? XMVectorScale(n, height) : XMVectorScale(n, -kHalfExtent);
    p = XMVectorGetX(XMVector3Dot(t1, d)) > 0.0f ? XMVectorAdd(p, t1) : XMVectorSubtract(p, t1);
    p = XMVectorGetX(XMVector3Dot(t2, d)) > 0.0f ? XMVectorAdd(p, t2) : XMVectorSubtract(p, t2);
    XMFLOAT3 result;
    XMStoreFloat3(&result, p);
    return result;
}

XMFLOAT3 BinaryCollider::ComputeInertia(float mass)
{
    return XMFLOAT3(0.333f * mass, 0.333f * mass, 0.333f * mass);
}
