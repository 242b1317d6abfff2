/*
 * Describes a capsule collider entirely through its node's scale: the local scale holds the radius
 * and half-height, and the world scale yields the world radius and the core offset H. GetCore,
 * GetBoundingSphere and Support each rebuild the core segment from the world position, the rotated
 * local y axis and H. Support adds the sweep vector when it points along the query direction.
 * ComputeInertia splits the mass between a cylinder and the caps by volume.
 */
#include "physics/CapsuleCollider.h"

#include "graphics/CubeGeometry.h"

#include <algorithm>
#include <cmath>

using namespace DirectX;

CapsuleCollider::CapsuleCollider(ComponentOwner<GameObject>* owner, float height, float radius)
    : ICollideable(owner, true)
{
    shape = ColliderShape::Capsule;
    SetSize(height, radius);
}

CapsuleCollider::CapsuleCollider(ComponentOwner<GameObject>* owner, ICollideable* parentCollider, float height,
                                 float radius)
    : ICollideable(owner, parentCollider)
{
    shape = ColliderShape::Capsule;
    SetSize(height, radius);
}

void CapsuleCollider::SetSize(float height, float radius)
{
    // For example, height 2 and radius 0.5 give scale (0.5, 1.5, 0.5). Under a unit parent scale,
    // CoreOffset is then 2 · (1.5 − 0.5) = 2.
    SetScale(radius, height * 0.5f + radius, radius);
    CreateAppearance();
}

void CapsuleCollider::CreateAppearance()
{
    // A box around the capsule's node scale: the debug view shows its extent, not its caps.
    static CubeGeometry* const geometry = new CubeGeometry();
    BuildAppearance(geometry);
}

void CapsuleCollider::GetCore(XMVECTOR& end1, XMVECTOR& end2, float& radius)
{
    const XMFLOAT3 centre = GetWorldPosition();
    const XMVECTOR c = XMLoadFloat3(&centre);
    const XMVECTOR axis = XMVector3Rotate(XMVectorSet(0.0f, 1.0f, 0.0f, 0.0f), XMLoadFloat4(&GetWorldRotation()));
    const float h = CoreOffset();
    end1 = XMVectorSubtract(c, XMVectorScale(axis, h));
    end2 = XMVectorAdd(c, XMVectorScale(axis, h));
    radius = WorldRadius();
}

float CapsuleCollider::WorldRadius()
{
    const XMFLOAT3& s = GetWorldScale();
    // With an uneven x/z scale, the radius is the wider of the two.
    return std::max(s.x, s.z);
}

float CapsuleCollider::CoreOffset()
{
    return 2.0f * (GetWorldScale().y - WorldRadius());
}

BoundingSphere CapsuleCollider::GetBoundingSphere()
{
    BoundingSphere sphere;
    sphere.centre = GetWorldPosition();
    // The end caps reach |H| + r from the centre, so the sphere must cover them, not only the radius.
    sphere.radius = std::fabs(CoreOffset()) + WorldRadius() + XMVectorGetX(XMVector3Length(SweepFromNode()));
    return sphere;
}

XMFLOAT3 CapsuleCollider::Support(const XMFLOAT3& direction)
{
    const XMVECTOR d = XMLoadFloat3(&direction);
    const XMFLOAT3 centre = GetWorldPosition();
    const XMVECTOR c = XMLoadFloat3(&centre);
    const XMVECTOR axis = XMVector3Rotate(XMVectorSet(0.0f, 1.0f, 0.0f, 0.0f), XMLoadFloat4(&GetWorldRotation()));
    const float h = CoreOffset();
    const XMVECTOR e1 = XMVectorSubtract(c, XMVectorScale(axis, h));
    const XMVECTOR e2 = XMVectorAdd(c, XMVectorScale(axis, h));
    // Picks the core end lying further along d, then pushes it out by the radius along d.
    XMVECTOR p = XMVectorGetX(XMVector3Dot(e2, d)) > XMVectorGetX(XMVector3Dot(e1, d)) ? e2 : e1;
    p = XMVectorAdd(p, XMVectorScale(d, WorldRadius()));
    const XMVECTOR m = SweepFromNode();
    // The sweep is added only when it points along d, so the support reaches the far end of the
    // motion in that direction.
    if (XMVectorGetX(XMVector3Dot(m, d)) > 0.0f)
        p = XMVectorAdd(p, m);
    XMFLOAT3 result;
    XMStoreFloat3(&result, p);
    return result;
}

XMFLOAT3 CapsuleCollider::ComputeInertia(float mass)
{
    constexpr float kPi = 3.1415927f;
    const float r = WorldRadius();
    const float h = CoreOffset();
    const float cylinderVolume = kPi * r * r * h;
    const float capVolume = 4.0f * 0.33333334f * kPi * r * r * r;
    const float total = cylinderVolume + capVolume;
    // A zero total volume, as with radius 0, gives both parts zero mass instead of dividing by
    // zero.
    const float cylinderMass = total > 0.0f ? mass * cylinderVolume / total : 0.0f;
    const float capMass = total > 0.0f ? mass * capVolume / total : 0.0f;
    // About y, this is the cylinder's m r²/2 plus a solid sphere's 2/5 m r² for the caps.
    const float y = cylinderMass * r * r * 0.5f + 0.4f * capMass * r * r;
    // About x and z, this adds the cylinder's h²/12 + r²/4 terms and offset terms that move the
    // cap mass along the axis.
    const float xz = cylinderMass * (h * h * 0.083333336f + r * r * 0.25f) +
                     capMass * (0.4f * r * r + h * h * 0.5f + 0.375f * h * r);
    return XMFLOAT3(xz, y, xz);
}
