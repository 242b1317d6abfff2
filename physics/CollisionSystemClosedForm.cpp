// Closed-form contact tests of the narrow phase. Spheres and capsules are points and segments with a
// radius: the contact lies along the line between the nearest points of their cores. A sphere
// against a box meets the box's nearest point to the sphere's centre. These give the exact answer
// the support-function path approximates, for a fraction of its cost; the cases they cannot settle
// (cores that meet, a sphere centre inside a box, swept motion) go to the general path. A capsule
// and a box are apart when the capsule's core stays farther than its radius from the box. The slab
// test rejects shapes that lie wholly outside one of the slab's faces.
#include "physics/CollisionSystem.h"

#include "core/MathHelpers.h"
#include "physics/BinaryCollider.h"
#include "physics/CapsuleCollider.h"
#include "physics/ICollideable.h"
#include "physics/ShapeRecord.h"
#include "physics/SphereCollider.h"
#include "physics/SupportMap.h"
#include "physics/VectorShorthand.h"

#include <algorithm>
#include <cmath>

using namespace DirectX;
using namespace VectorShorthand;

namespace
{
// Cores nearer than this (world units) give no usable direction; the general path takes them.
constexpr float kCoreContactDistance = 1e-6f;
// Squared segment lengths (world units squared) below which a segment counts as a point.
constexpr float kPointSegmentLengthSq = 1e-12f;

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

// Whether two round shapes whose nearest core points are pa (radius ra) and pb (radius rb) are apart.
bool RoundsApart(FXMVECTOR pa, float ra, FXMVECTOR pb, float rb)
{
    const XMVECTOR between = XMVectorSubtract(pa, pb);
    const float reach = ra + rb;
    return Dot(between, between) > reach * reach;
}

// Two round shapes whose nearest core points are pa (radius ra) and pb (radius rb). False when the
// cores (nearly) meet and the direction is lost.
bool RoundContact(FXMVECTOR pa, float ra, FXMVECTOR pb, float rb, CollisionInfo& info, bool& intersects)
{
    if (RoundsApart(pa, ra, pb, rb))
    {
        intersects = false;
        return true;
    }
    const XMVECTOR between = XMVectorSubtract(pa, pb);
    const float distanceSq = Dot(between, between);
    const float reach = ra + rb;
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

bool RoundAgainstRound(const ShapeRecord& a, const ShapeRecord& b, CollisionInfo& info, bool& intersects)
{
    XMVECTOR pa, pb;
    NearestPoints(a.p, a.q, b.p, b.q, pa, pb);
    return RoundContact(pa, a.radius, pb, b.radius, info, intersects);
}

// The point of box b nearest to the centre of sphere a; false when the centre lies inside the box or
// on its surface, or the box is flat along an axis, where the nearest point gives no direction.
bool NearestOnBox(const ShapeRecord& a, const ShapeRecord& b, XMVECTOR& nearest)
{
    const XMVECTOR offset = XMVectorSubtract(a.p, b.centre);
    nearest = b.centre;
    bool inside = true;
    for (int i = 0; i < 3; ++i)
    {
        const float extent = b.extents[i];
        if (!(extent > 0.0f))
            return false;
        const float along = Dot(offset, b.units[i]);
        const float clamped = std::clamp(along, -extent, extent);
        inside = inside && clamped == along;
        nearest = XMVectorAdd(nearest, XMVectorScale(b.units[i], clamped));
    }
    return !inside;
}

// Sphere a against box b; false where NearestOnBox finds no direction.
bool SphereAgainstBox(const ShapeRecord& a, const ShapeRecord& b, CollisionInfo& info, bool& intersects)
{
    XMVECTOR nearest;
    if (!NearestOnBox(a, b, nearest))
        return false;
    return RoundContact(a.p, a.radius, nearest, 0.0f, info, intersects);
}

// Sphere a against the slab b, where the slab's top face is the nearest of its faces to the sphere:
// the contact lies straight below the sphere's centre. False for spheres near the slab's rim or deep
// inside it.
bool SphereAgainstSlab(const ShapeRecord& a, BinaryCollider* b, CollisionInfo& info, bool& intersects)
{
    const XMVECTOR centre = a.p;
    const float radius = a.radius;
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

// Slack added to the cosines between the two boxes' axes in the edge-crossing tests: it keeps
// rounding in nearly parallel edges, whose crossing is nearly null, from inventing a gap, at the
// price of missing such gaps narrower than about a millionth of the boxes' sizes, which the general
// path then settles.
constexpr float kAxisCosineSlack = 1e-6f;

// Whether the projections onto one of the boxes' face normals or edge crossings leave a gap; boxes
// that only touch have none. Worked out in a's frame: R[i][j] is the cosine between a's axis i and
// b's axis j, and an edge crossing's projections follow from R without normalising it. A flat box
// has no frame, and is left to the general path.
bool BoxesApart(const ShapeRecord& a, const ShapeRecord& b)
{
    for (int i = 0; i < 3; ++i)
        if (!(a.extents[i] > 0.0f) || !(b.extents[i] > 0.0f))
            return false;
    const float* ea = a.extents;
    const float* eb = b.extents;
    float r[3][3], absR[3][3];
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
        {
            r[i][j] = Dot(a.units[i], b.units[j]);
            absR[i][j] = std::fabs(r[i][j]);
        }
    }
    const XMVECTOR between = XMVectorSubtract(b.centre, a.centre);
    const float t[3] = {Dot(between, a.units[0]), Dot(between, a.units[1]), Dot(between, a.units[2])};

    for (int i = 0; i < 3; ++i)
        if (std::fabs(t[i]) > ea[i] + eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2])
            return true;
    for (int j = 0; j < 3; ++j)
    {
        const float along = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::fabs(along) > ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j] + eb[j])
            return true;
    }
    // Axis a_i x b_j; i1, i2 and j1, j2 are the other two axes of each box in cyclic order.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            absR[i][j] += kAxisCosineSlack;
    for (int i = 0; i < 3; ++i)
    {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j)
        {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float along = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            const float reachA = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            const float reachB = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            if (std::fabs(along) > reachA + reachB)
                return true;
        }
    }
    return false;
}

// The squared distance from the segment (p, q) to the box; zero where they meet. A flat axis of the
// box is left out, which only shortens the distance.
float SegmentBoxDistanceSq(FXMVECTOR p, FXMVECTOR q, const ShapeRecord& box)
{
    // In the box's frame the segment is start + t step, t in [0, 1], against [-e, e] on each axis.
    const XMVECTOR fromCentre = XMVectorSubtract(p, box.centre);
    const XMVECTOR along = XMVectorSubtract(q, p);
    float start[3], step[3];
    for (int i = 0; i < 3; ++i)
    {
        start[i] = Dot(fromCentre, box.units[i]);
        step[i] = Dot(along, box.units[i]);
    }
    auto excess = [&](int i, float t)
    {
        const float x = start[i] + t * step[i];
        return x - std::clamp(x, -box.extents[i], box.extents[i]);
    };
    // Half the derivative of the squared distance along t. The squared distance is convex, so its
    // slope never falls, and between the places where the segment crosses a face plane it is linear.
    auto slope = [&](float t) { return step[0] * excess(0, t) + step[1] * excess(1, t) + step[2] * excess(2, t); };

    float t = 0.0f;
    const float slopeAtStart = slope(0.0f);
    const float slopeAtEnd = slope(1.0f);
    if (slopeAtStart >= 0.0f)
    {
        t = 0.0f;
    }
    else if (slopeAtEnd <= 0.0f)
    {
        t = 1.0f;
    }
    else
    {
        // Narrow [low, high], where the slope turns from negative to not negative, by every crossing
        // inside it; no crossing is left within, so the slope's zero follows by interpolation.
        float low = 0.0f, slopeLow = slopeAtStart;
        float high = 1.0f, slopeHigh = slopeAtEnd;
        for (int i = 0; i < 3; ++i)
        {
            if (step[i] == 0.0f)
                continue;
            for (const float face : {-box.extents[i], box.extents[i]})
            {
                const float crossing = (face - start[i]) / step[i];
                if (!(crossing > low && crossing < high))
                    continue;
                const float s = slope(crossing);
                if (s < 0.0f)
                {
                    low = crossing;
                    slopeLow = s;
                }
                else
                {
                    high = crossing;
                    slopeHigh = s;
                }
            }
        }
        t = std::clamp(low + (high - low) * (-slopeLow / (slopeHigh - slopeLow)), 0.0f, 1.0f);
    }
    const float e0 = excess(0, t), e1 = excess(1, t), e2 = excess(2, t);
    return e0 * e0 + e1 * e1 + e2 * e2;
}

// Whether the capsule's core stays farther from the box than the capsule's radius. As with the other
// closed forms, touching is meeting.
bool CapsuleAndBoxApart(const ShapeRecord& capsule, const ShapeRecord& box)
{
    return SegmentBoxDistanceSq(capsule.p, capsule.q, box) > capsule.radius * capsule.radius;
}
}   // namespace

bool CollisionSystem::IntersectClosedForm(ICollideable* a, ICollideable* b, CollisionInfo& info, bool& intersects)
{
    if (!a || !b || a->IsSweeping() || b->IsSweeping())
        return false;
    const ColliderShape shapeA = a->GetShape();
    const ColliderShape shapeB = b->GetShape();
    if (shapeA == ColliderShape::Sphere && shapeB == ColliderShape::Plane)
        return SphereAgainstSlab(ShapeRecord::Of(a), static_cast<BinaryCollider*>(b), info, intersects);
    if (shapeA == ColliderShape::Plane && shapeB == ColliderShape::Sphere)
    {
        if (!SphereAgainstSlab(ShapeRecord::Of(b), static_cast<BinaryCollider*>(a), info, intersects))
            return false;
        if (intersects)
            MirrorAndRebase(info);
        return true;
    }
    const auto measured = [](ColliderShape shape)
    { return shape == ColliderShape::Sphere || shape == ColliderShape::Capsule || shape == ColliderShape::Box; };
    if (!measured(shapeA) || !measured(shapeB))
        return false;
    return IntersectShapes(ShapeRecord::Of(a), ShapeRecord::Of(b), info, intersects);
}

bool CollisionSystem::IntersectShapes(const ShapeRecord& a, const ShapeRecord& b, CollisionInfo& info, bool& intersects)
{
    if (a.sweeping || b.sweeping)
        return false;
    const auto round = [](ColliderShape shape)
    { return shape == ColliderShape::Sphere || shape == ColliderShape::Capsule; };

    if (round(a.shape) && round(b.shape))
        return RoundAgainstRound(a, b, info, intersects);
    if (a.shape == ColliderShape::Sphere && b.shape == ColliderShape::Box)
        return SphereAgainstBox(a, b, info, intersects);
    if (a.shape == ColliderShape::Box && b.shape == ColliderShape::Sphere)
    {
        if (!SphereAgainstBox(b, a, info, intersects))
            return false;
        // Found from the sphere's side: turned round, the record reads from the box.
        if (intersects)
            MirrorAndRebase(info);
        return true;
    }
    // Boxes against boxes and capsules: only separations are settled here; overlapping pairs need
    // the general path for their contact.
    if (a.shape == ColliderShape::Box && b.shape == ColliderShape::Box)
    {
        if (!BoxesApart(a, b))
            return false;
        intersects = false;
        return true;
    }
    if ((a.shape == ColliderShape::Box && b.shape == ColliderShape::Capsule) ||
        (a.shape == ColliderShape::Capsule && b.shape == ColliderShape::Box))
    {
        if (!CapsuleAndBoxApart(a.shape == ColliderShape::Capsule ? a : b, a.shape == ColliderShape::Box ? a : b))
            return false;
        intersects = false;
        return true;
    }
    return false;
}

bool CollisionSystem::ApartInClosedForm(const ShapeRecord& a, const ShapeRecord& b)
{
    // The decisions of IntersectShapes, without the contact.
    if (a.sweeping || b.sweeping)
        return false;
    const bool roundA = a.shape == ColliderShape::Sphere || a.shape == ColliderShape::Capsule;
    const bool roundB = b.shape == ColliderShape::Sphere || b.shape == ColliderShape::Capsule;
    if (roundA && roundB)
    {
        XMVECTOR pa, pb;
        NearestPoints(a.p, a.q, b.p, b.q, pa, pb);
        return RoundsApart(pa, a.radius, pb, b.radius);
    }
    if ((a.shape == ColliderShape::Sphere && b.shape == ColliderShape::Box) ||
        (a.shape == ColliderShape::Box && b.shape == ColliderShape::Sphere))
    {
        const ShapeRecord& sphere = a.shape == ColliderShape::Sphere ? a : b;
        const ShapeRecord& box = a.shape == ColliderShape::Box ? a : b;
        XMVECTOR nearest;
        return NearestOnBox(sphere, box, nearest) && RoundsApart(sphere.p, sphere.radius, nearest, 0.0f);
    }
    if (a.shape == ColliderShape::Box && b.shape == ColliderShape::Box)
        return BoxesApart(a, b);
    if ((a.shape == ColliderShape::Box && b.shape == ColliderShape::Capsule) ||
        (a.shape == ColliderShape::Capsule && b.shape == ColliderShape::Box))
        return CapsuleAndBoxApart(a.shape == ColliderShape::Capsule ? a : b, a.shape == ColliderShape::Box ? a : b);
    return false;
}

bool CollisionSystem::SeparatedFromSlab(ICollideable* shape, ICollideable* slab)
{
    return SeparatedFromSlab(shape, SupportMap(shape), slab);
}

bool CollisionSystem::SeparatedFromSlab(ICollideable* shape, const SupportMap& support, ICollideable* slab)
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
        const XMFLOAT3 lowest = support.Support(Store(XMVectorNegate(axis)));
        if (Dot(XMLoadFloat3(&lowest), axis) > range.high)
            return true;
        const XMFLOAT3 highest = support.Support(range.axis);
        if (Dot(XMLoadFloat3(&highest), axis) < range.low)
            return true;
    }
    return false;
}
