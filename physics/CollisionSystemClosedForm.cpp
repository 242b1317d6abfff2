// Closed-form contact tests of the narrow phase. Spheres and capsules are points and segments with a
// radius: the contact lies along the line between the nearest points of their cores. A sphere
// against a box meets the box's nearest point to the sphere's centre. These give the exact answer
// the support-function path approximates, for a fraction of its cost; the cases they cannot settle
// (cores that meet, a sphere centre inside a box, swept motion) go to the general path. The slab
// test rejects shapes that lie wholly outside one of the slab's faces.
#include "physics/CollisionSystem.h"

#include "core/MathHelpers.h"
#include "physics/BinaryCollider.h"
#include "physics/CapsuleCollider.h"
#include "physics/ICollideable.h"
#include "physics/OBBCollider.h"
#include "physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

using namespace DirectX;

namespace
{
// Cores nearer than this (world units) give no usable direction; the general path takes them.
constexpr float kCoreContactDistance = 1e-6f;
// Squared segment lengths (world units squared) below which a segment counts as a point.
constexpr float kPointSegmentLengthSq = 1e-12f;

inline float Dot(FXMVECTOR a, FXMVECTOR b)
{
    return XMVectorGetX(XMVector3Dot(a, b));
}

inline XMFLOAT3 Store(FXMVECTOR v)
{
    XMFLOAT3 result;
    XMStoreFloat3(&result, v);
    return result;
}

// A sphere or a capsule: the core segment (p, q), equal ends for a sphere, and the radius.
struct Core
{
    XMVECTOR p;
    XMVECTOR q;
    float radius;
};

Core CoreOf(ICollideable* collider)
{
    Core core;
    if (collider->GetShape() == ColliderShape::Capsule)
    {
        static_cast<CapsuleCollider*>(collider)->GetCore(core.p, core.q, core.radius);
        return core;
    }
    auto* sphere = static_cast<SphereCollider*>(collider);
    const XMFLOAT3 centre = sphere->GetWorldPosition();
    core.p = XMLoadFloat3(&centre);
    core.q = core.p;
    core.radius = sphere->GetRadius();
    return core;
}

// The nearest points of segments (p1, q1) and (p2, q2): c1 on the first, c2 on the second. Parallel
// segments take the first one's start (clamped onto the second).
void NearestPoints(FXMVECTOR p1, FXMVECTOR q1, FXMVECTOR p2, GXMVECTOR q2, XMVECTOR& c1, XMVECTOR& c2)
{
    const XMVECTOR d1 = XMVectorSubtract(q1, p1);
    const XMVECTOR d2 = XMVectorSubtract(q2, p2);
    const XMVECTOR r = XMVectorSubtract(p1, p2);
    const float a = Dot(d1, d1);
    const float e = Dot(d2, d2);
    const float f = Dot(d2, r);
    float s = 0.0f;
    float t = 0.0f;
    if (a <= kPointSegmentLengthSq && e <= kPointSegmentLengthSq)
    {
        s = t = 0.0f;
    }
    else if (a <= kPointSegmentLengthSq)
    {
        t = std::clamp(f / e, 0.0f, 1.0f);
    }
    else
    {
        const float c = Dot(d1, r);
        if (e <= kPointSegmentLengthSq)
        {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        }
        else
        {
            const float b = Dot(d1, d2);
            const float denominator = a * e - b * b;
            s = denominator > 0.0f ? std::clamp((b * f - c * e) / denominator, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            if (t < 0.0f)
            {
                t = 0.0f;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            }
            else if (t > 1.0f)
            {
                t = 1.0f;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    c1 = XMVectorAdd(p1, XMVectorScale(d1, s));
    c2 = XMVectorAdd(p2, XMVectorScale(d2, t));
}

// Two round shapes whose nearest core points are pa (radius ra) and pb (radius rb). False when the
// cores (nearly) meet and the direction is lost.
bool RoundContact(FXMVECTOR pa, float ra, FXMVECTOR pb, float rb, CollisionInfo& info, bool& intersects)
{
    const XMVECTOR between = XMVectorSubtract(pa, pb);
    const float distanceSq = Dot(between, between);
    const float reach = ra + rb;
    if (distanceSq > reach * reach)
    {
        intersects = false;
        return true;
    }
    if (distanceSq < kCoreContactDistance * kCoreContactDistance)
        return false;
    const float distance = std::sqrt(distanceSq);
    const XMVECTOR n = XMVectorScale(between, 1.0f / distance);
    info.normal = Store(n);
    info.pointA = Store(XMVectorSubtract(pa, XMVectorScale(n, ra)));
    info.pointB = Store(XMVectorAdd(pb, XMVectorScale(n, rb)));
    info.depth = reach - distance;
    ComputeOrthonormalBasis(info.normal, info.tangent1, info.tangent2);
    intersects = true;
    return true;
}

bool RoundAgainstRound(ICollideable* a, ICollideable* b, CollisionInfo& info, bool& intersects)
{
    const Core ca = CoreOf(a);
    const Core cb = CoreOf(b);
    XMVECTOR pa, pb;
    NearestPoints(ca.p, ca.q, cb.p, cb.q, pa, pb);
    return RoundContact(pa, ca.radius, pb, cb.radius, info, intersects);
}

// Sphere a against box b. False when the sphere's centre lies inside the box or on its surface,
// or the box is flat along an axis.
bool SphereAgainstBox(SphereCollider* a, OBBCollider* b, CollisionInfo& info, bool& intersects)
{
    const XMFLOAT3 sphereCentre = a->GetWorldPosition();
    const XMVECTOR centre = XMLoadFloat3(&sphereCentre);
    const float radius = a->GetRadius();
    const XMFLOAT3 boxCentre = b->GetWorldPosition();
    const XMVECTOR origin = XMLoadFloat3(&boxCentre);
    XMVECTOR axes[3];
    b->GetWorldAxes(axes);

    const XMVECTOR offset = XMVectorSubtract(centre, origin);
    XMVECTOR nearest = origin;
    bool inside = true;
    for (const XMVECTOR& axis : axes)
    {
        const float extent = XMVectorGetX(XMVector3Length(axis));
        if (!(extent > 0.0f))
            return false;
        const XMVECTOR unit = XMVectorScale(axis, 1.0f / extent);
        const float along = Dot(offset, unit);
        const float clamped = std::clamp(along, -extent, extent);
        inside = inside && clamped == along;
        nearest = XMVectorAdd(nearest, XMVectorScale(unit, clamped));
    }
    if (inside)
        return false;
    return RoundContact(centre, radius, nearest, 0.0f, info, intersects);
}
// Sphere a against the slab b, where the slab's top face is the nearest of its faces to the sphere:
// the contact lies straight below the sphere's centre. False for spheres near the slab's rim or deep
// inside it.
bool SphereAgainstSlab(SphereCollider* a, BinaryCollider* b, CollisionInfo& info, bool& intersects)
{
    const XMFLOAT3 sphereCentre = a->GetWorldPosition();
    const XMVECTOR centre = XMLoadFloat3(&sphereCentre);
    const float radius = a->GetRadius();
    const XMVECTOR n = XMLoadFloat3(&b->GetNormal());
    const float above = Dot(centre, n);
    if (above - radius > b->GetHeight())
    {
        intersects = false;
        return true;
    }
    const float half = BinaryCollider::kHalfExtent;
    const float across1 = std::fabs(Dot(centre, XMLoadFloat3(&b->GetTangent1())));
    const float across2 = std::fabs(Dot(centre, XMLoadFloat3(&b->GetTangent2())));
    const float depth = b->GetHeight() - above + radius;
    if (across1 + radius >= half || across2 + radius >= half || depth > half - across1 || depth > half - across2 ||
        depth > above + half)
        return false;
    const XMVECTOR pointA = XMVectorSubtract(centre, XMVectorScale(n, radius));
    info.normal = b->GetNormal();
    info.pointA = Store(pointA);
    info.pointB = Store(XMVectorAdd(pointA, XMVectorScale(n, depth)));
    info.depth = depth;
    ComputeOrthonormalBasis(info.normal, info.tangent1, info.tangent2);
    intersects = true;
    return true;
}

// The record as seen from the other shape, with the tangents built from the turned normal as every
// other contact's are (mirroring alone turns them too, which flips the basis).
void MirrorAndRebase(CollisionInfo& info)
{
    info.Mirror();
    ComputeOrthonormalBasis(info.normal, info.tangent1, info.tangent2);
}

// A box by its centre and three world half-axes.
struct OrientedBox
{
    XMVECTOR centre;
    XMVECTOR axes[3];
};

OrientedBox BoxOf(OBBCollider* collider)
{
    OrientedBox box;
    const XMFLOAT3 centre = collider->GetWorldPosition();
    box.centre = XMLoadFloat3(&centre);
    collider->GetWorldAxes(box.axes);
    return box;
}

// Half the box's extent along the axis (a unit vector).
float Reach(const OrientedBox& box, FXMVECTOR axis)
{
    return std::fabs(Dot(box.axes[0], axis)) + std::fabs(Dot(box.axes[1], axis)) + std::fabs(Dot(box.axes[2], axis));
}

// Cross products shorter than this (of unit vectors) are parallel edges that give no axis.
constexpr float kParallelEdgesSq = 1e-8f;

// Whether the projections onto one of the boxes' face normals or edge crossings leave a gap; boxes
// that only touch have none.
bool BoxesApart(const OrientedBox& a, const OrientedBox& b)
{
    const XMVECTOR between = XMVectorSubtract(b.centre, a.centre);
    XMVECTOR unitA[3], unitB[3];
    for (int i = 0; i < 3; ++i)
    {
        unitA[i] = XMVector3Normalize(a.axes[i]);
        unitB[i] = XMVector3Normalize(b.axes[i]);
    }
    auto gap = [&](FXMVECTOR axis) { return std::fabs(Dot(between, axis)) > Reach(a, axis) + Reach(b, axis); };
    for (int i = 0; i < 3; ++i)
        if (gap(unitA[i]) || gap(unitB[i]))
            return true;
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
        {
            const XMVECTOR axis = XMVector3Cross(unitA[i], unitB[j]);
            const float lengthSq = Dot(axis, axis);
            if (lengthSq > kParallelEdgesSq && gap(XMVectorScale(axis, 1.0f / std::sqrt(lengthSq))))
                return true;
        }
    }
    return false;
}

// Whether a gap opens along one of the box's face normals or the crossings of the capsule's core
// with them. Not every separated pair shows one (a cap beside a box edge may not).
bool CapsuleAndBoxApart(const Core& capsule, const OrientedBox& box)
{
    const XMVECTOR core = XMVectorSubtract(capsule.q, capsule.p);
    const float coreLengthSq = Dot(core, core);
    const XMVECTOR coreUnit =
        coreLengthSq > kPointSegmentLengthSq ? XMVectorScale(core, 1.0f / std::sqrt(coreLengthSq)) : XMVectorZero();
    auto gap = [&](FXMVECTOR axis)
    {
        const float p = Dot(capsule.p, axis);
        const float q = Dot(capsule.q, axis);
        const float centre = Dot(box.centre, axis);
        const float reach = Reach(box, axis);
        return std::min(p, q) - capsule.radius > centre + reach || std::max(p, q) + capsule.radius < centre - reach;
    };
    for (const XMVECTOR& half : box.axes)
    {
        const XMVECTOR unit = XMVector3Normalize(half);
        if (gap(unit))
            return true;
        const XMVECTOR crossing = XMVector3Cross(coreUnit, unit);
        const float lengthSq = Dot(crossing, crossing);
        if (lengthSq > kParallelEdgesSq && gap(XMVectorScale(crossing, 1.0f / std::sqrt(lengthSq))))
            return true;
    }
    return false;
}
}   // namespace

bool CollisionSystem::IntersectClosedForm(ICollideable* a, ICollideable* b, CollisionInfo& info, bool& intersects)
{
    if (!a || !b || a->IsSweeping() || b->IsSweeping())
        return false;
    const ColliderShape shapeA = a->GetShape();
    const ColliderShape shapeB = b->GetShape();
    const auto round = [](ColliderShape shape)
    { return shape == ColliderShape::Sphere || shape == ColliderShape::Capsule; };

    if (round(shapeA) && round(shapeB))
        return RoundAgainstRound(a, b, info, intersects);
    if (shapeA == ColliderShape::Sphere && shapeB == ColliderShape::Box)
        return SphereAgainstBox(static_cast<SphereCollider*>(a), static_cast<OBBCollider*>(b), info, intersects);
    if (shapeA == ColliderShape::Box && shapeB == ColliderShape::Sphere)
    {
        if (!SphereAgainstBox(static_cast<SphereCollider*>(b), static_cast<OBBCollider*>(a), info, intersects))
            return false;
        // Found from the sphere's side: turned round, the record reads from the box.
        if (intersects)
            MirrorAndRebase(info);
        return true;
    }
    if (shapeA == ColliderShape::Sphere && shapeB == ColliderShape::Plane)
        return SphereAgainstSlab(static_cast<SphereCollider*>(a), static_cast<BinaryCollider*>(b), info, intersects);
    if (shapeA == ColliderShape::Plane && shapeB == ColliderShape::Sphere)
    {
        if (!SphereAgainstSlab(static_cast<SphereCollider*>(b), static_cast<BinaryCollider*>(a), info, intersects))
            return false;
        if (intersects)
            MirrorAndRebase(info);
        return true;
    }
    // Boxes against boxes and capsules: a separating axis settles the pair at once; overlapping
    // pairs need the general path for their contact.
    if (shapeA == ColliderShape::Box && shapeB == ColliderShape::Box)
    {
        if (!BoxesApart(BoxOf(static_cast<OBBCollider*>(a)), BoxOf(static_cast<OBBCollider*>(b))))
            return false;
        intersects = false;
        return true;
    }
    if ((shapeA == ColliderShape::Box && shapeB == ColliderShape::Capsule) ||
        (shapeA == ColliderShape::Capsule && shapeB == ColliderShape::Box))
    {
        ICollideable* box = shapeA == ColliderShape::Box ? a : b;
        ICollideable* capsule = shapeA == ColliderShape::Box ? b : a;
        if (!CapsuleAndBoxApart(CoreOf(capsule), BoxOf(static_cast<OBBCollider*>(box))))
            return false;
        intersects = false;
        return true;
    }
    return false;
}

bool CollisionSystem::SeparatedFromSlab(ICollideable* shape, ICollideable* slab)
{
    if (slab->GetShape() != ColliderShape::Plane || shape->GetShape() == ColliderShape::Plane)
        return false;
    auto* plane = static_cast<BinaryCollider*>(slab);
    // The slab spans [-1000, height] along its normal and [-1000, 1000] along each tangent: a shape
    // whose extent along one of these axes misses that range cannot meet it. Shapes that only touch
    // the slab are left to the general path.
    struct Range
    {
        XMFLOAT3 axis;
        float low;
        float high;
    };
    const float half = BinaryCollider::kHalfExtent;
    const Range ranges[3] = {{plane->GetNormal(), -half, plane->GetHeight()},
                             {plane->GetTangent1(), -half, half},
                             {plane->GetTangent2(), -half, half}};
    for (const Range& range : ranges)
    {
        const XMVECTOR axis = XMLoadFloat3(&range.axis);
        const XMFLOAT3 lowest = shape->Support(Store(XMVectorNegate(axis)));
        if (Dot(XMLoadFloat3(&lowest), axis) > range.high)
            return true;
        const XMFLOAT3 highest = shape->Support(range.axis);
        if (Dot(XMLoadFloat3(&highest), axis) < range.low)
            return true;
    }
    return false;
}
