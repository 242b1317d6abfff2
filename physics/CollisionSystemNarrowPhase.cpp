// Narrow phase of the collision system: GJK decides whether the Minkowski
// difference A - B holds the origin, EPA expands the enclosing tetrahedron
// towards the boundary nearest the origin, which gives the contact normal,
// depth and the points on both shapes.
#include "physics/CollisionSystem.h"

#include "core/Configuration.h"
#include "core/MathHelpers.h"
#include "core/Random.h"
#include "physics/ICollideable.h"
#include "physics/ShapeRecord.h"
#include "physics/SupportMap.h"
#include "physics/VectorShorthand.h"

#include <cfloat>
#include <cmath>

using namespace DirectX;
using namespace VectorShorthand;

namespace
{
constexpr int kMaxSupportEvaluations = 25;
// The polytope has reached the boundary of A - B when the support point along
// the nearest face's normal lies no farther out than the tolerance (world
// units): an absolute part for shapes of everyday size, and a part relative to
// the point's distance from the origin, since single precision cannot resolve
// less near the floor slab's far corners. Curved shapes need a few dozen
// expansions to get there; flat contacts a handful.
constexpr float kPolytopeTolerance = 0.00001f;
constexpr float kPolytopeRelativeTolerance = 0.000001f;
constexpr int kMaxPolytopeIterations = 64;
// A well-formed polytope of 64 expansions has at most 132 faces; more means the
// faces have become degenerate, and the nearest one is as good as it gets.
constexpr size_t kMaxPolytopeFaces = 256;
// Squared distance below which a support point counts as the origin itself
// (world units squared).
constexpr float kTouchingDistanceSq = 1e-12f;

inline bool SameMinkowskiPoint(const SimplexPoint& a, const SimplexPoint& b)
{
    return a.w.x == b.w.x && a.w.y == b.w.y && a.w.z == b.w.z;
}

// The direction perpendicular to edge e that points from the edge towards the
// origin.
inline XMVECTOR EdgeNormalTowardsOrigin(FXMVECTOR edge, FXMVECTOR toOrigin)
{
    return XMVector3Cross(XMVector3Cross(edge, toOrigin), edge);
}

// Scratch storage of the polytope; the narrow phase runs on the main thread
// only, and keeping the buffers avoids allocations in the fixed step. Faces and
// edges name their corners by place in the list of points, so the search moves
// a few indices where it would copy whole points.
struct PolytopeScratch
{
    std::vector<SimplexPoint> points;
    std::vector<PolytopeFace> faces;
    std::vector<PolytopeEdge> horizon;
    std::vector<SimplexPoint> simplex;
};

PolytopeScratch& Scratch()
{
    static PolytopeScratch scratch;
    return scratch;
}

PolytopeFace MakeFace(const std::vector<SimplexPoint>& points, uint32_t v0, uint32_t v1, uint32_t v2)
{
    PolytopeFace face{v0, v1, v2, XMFLOAT3(0.0f, 0.0f, 0.0f), 0.0f};
    const XMVECTOR a = Load(points[v0].w);
    const XMVECTOR n = XMVector3Normalize(
        XMVector3Cross(XMVectorSubtract(Load(points[v1].w), a), XMVectorSubtract(Load(points[v2].w), a)));
    face.n = Store(n);
    face.d = Dot(n, a);
    return face;
}

// Whether the point is free of NaN and differs from each of the first `count`
// points of the list.
bool Distinct(const SimplexPoint& point, const std::vector<SimplexPoint>& points, size_t count)
{
    if (std::isnan(point.w.x) || std::isnan(point.w.y) || std::isnan(point.w.z))
        return false;
    for (size_t i = 0; i < count; ++i)
        if (SameMinkowskiPoint(point, points[i]))
            return false;
    return true;
}

// Drops the face at place `removed` and every face that the point w (a place in
// points) sees, in place and keeping the order of the rest; each edge of a seen
// face goes to the horizon unless its reverse is there already, which it then
// cancels. same(i, j) tells whether points i and j are one place of A - B.
template <class Same>
void DropVisibleFaces(uint32_t w, size_t removed, const std::vector<SimplexPoint>& points,
                      std::vector<PolytopeFace>& faces, std::vector<PolytopeEdge>& horizon, Same same)
{
    // Worked in plain floats, term by term as Dot(W - P0, n) reads: the face is read where it lies, as
    // a copy of it through the stack would stall each load on the stores just made.
    const XMFLOAT3 W = points[w].w;
    const size_t count = faces.size();
    size_t kept = 0;
    for (size_t f = 0; f < count; ++f)
    {
        if (f == removed)
            continue;
        const PolytopeFace& face = faces[f];
        const XMFLOAT3& p0 = points[face.v0].w;
        const float along = (W.x - p0.x) * face.n.x + (W.y - p0.y) * face.n.y + (W.z - p0.z) * face.n.z;
        if (along <= 0.0f)
        {
            if (kept != f)
                faces[kept] = face;
            ++kept;
            continue;
        }
        const PolytopeEdge edges[3] = {{face.v0, face.v1}, {face.v1, face.v2}, {face.v2, face.v0}};
        for (const PolytopeEdge& edge : edges)
        {
            bool cancelled = false;
            for (size_t i = 0; i < horizon.size(); ++i)
            {
                if (same(horizon[i].first, edge.second) && same(horizon[i].second, edge.first))
                {
                    horizon.erase(horizon.begin() + static_cast<std::ptrdiff_t>(i));
                    cancelled = true;
                    break;
                }
            }
            if (!cancelled)
                horizon.push_back(edge);
        }
    }
    faces.resize(kept);
}

// The face (w, a, b) turned to face away from the origin, appended unless its normal comes out zero.
inline void AppendHorizonFace(uint32_t w, uint32_t a, uint32_t b, const std::vector<SimplexPoint>& points,
                              std::vector<PolytopeFace>& faces)
{
    // normalise(cross(a - w, b - w)) and n . w, in plain floats with the vector functions' terms in
    // their order.
    const XMFLOAT3& W = points[w].w;
    const XMFLOAT3& A = points[a].w;
    const XMFLOAT3& B = points[b].w;
    const float e1x = A.x - W.x, e1y = A.y - W.y, e1z = A.z - W.z;
    const float e2x = B.x - W.x, e2y = B.y - W.y, e2z = B.z - W.z;
    const float cx = e1y * e2z - e1z * e2y;
    const float cy = e1z * e2x - e1x * e2z;
    const float cz = e1x * e2y - e1y * e2x;
    const float length = std::sqrt(cx * cx + cy * cy + cz * cz);
    if (!(length > 0.0f))
        return;
    const XMFLOAT3 n(cx / length, cy / length, cz / length);
    if (n.x == 0.0f && n.y == 0.0f && n.z == 0.0f)
        return;
    const float d = n.x * W.x + n.y * W.y + n.z * W.z;
    // Written field by field into its place: a face built aside and copied in whole would make the
    // copy wait for the stores that built it.
    faces.emplace_back();
    PolytopeFace& face = faces.back();
    face.v0 = w;
    if (d < 0.0f)
    {
        face.v1 = b;
        face.v2 = a;
        face.n = XMFLOAT3(-n.x, -n.y, -n.z);
        face.d = -d;
    }
    else
    {
        face.v1 = a;
        face.v2 = b;
        face.n = n;
        face.d = d;
    }
}

// A face for every horizon edge, in the edges' order: one call per expansion rather than one per face.
void AppendHorizonFaces(uint32_t w, const std::vector<PolytopeEdge>& horizon, const std::vector<SimplexPoint>& points,
                        std::vector<PolytopeFace>& faces)
{
    for (const PolytopeEdge& edge : horizon)
        AppendHorizonFace(w, edge.first, edge.second, points, faces);
}

// A support point on the origin: the shapes touch without overlapping, the
// contact lies right there and the plane across the direction separates them.
// No polytope can be built around a corner sitting on the origin, so the
// contact is reported at once, without depth.
bool IsTouching(const SimplexPoint& point, FXMVECTOR direction, CollisionInfo& info)
{
    if (XMVectorGetX(XMVector3LengthSq(Load(point.w))) >= kTouchingDistanceSq)
        return false;
    info.normal = Store(XMVectorNegate(direction));
    info.depth = 0.0f;
    info.pointA = point.a;
    info.pointB = point.b;
    ComputeOrthonormalBasis(info.normal, info.tangent1, info.tangent2);
    return true;
}

size_t NearestFace(const std::vector<PolytopeFace>& faces)
{
    size_t nearest = 0;
    float nearestDistance = faces[0].d;
    for (size_t i = 1; i < faces.size(); ++i)
    {
        if (faces[i].d < nearestDistance)
        {
            nearest = i;
            nearestDistance = faces[i].d;
        }
    }
    return nearest;
}
}   // namespace

SimplexPoint CollisionSystem::SupportDifference(const XMFLOAT3& direction, ICollideable* a, ICollideable* b)
{
    SimplexPoint point;
    point.a = a->Support(direction);
    point.b = b->Support(XMFLOAT3(-direction.x, -direction.y, -direction.z));
    point.w = XMFLOAT3(point.a.x - point.b.x, point.a.y - point.b.y, point.a.z - point.b.z);
    return point;
}

SimplexPoint CollisionSystem::SupportDifference(const XMFLOAT3& direction, const SupportMap& a, const SupportMap& b)
{
    SimplexPoint point;
    point.a = a.Support(direction);
    point.b = b.Support(XMFLOAT3(-direction.x, -direction.y, -direction.z));
    point.w = XMFLOAT3(point.a.x - point.b.x, point.a.y - point.b.y, point.a.z - point.b.z);
    return point;
}

bool CollisionSystem::Intersect(ICollideable* a, ICollideable* b, CollisionInfo& info)
{
    if (!a || !b)
        return false;
    bool intersects = false;
    if (IntersectClosedForm(a, b, info, intersects))
        return intersects;
    return IntersectGeneral(a, b, info);
}

bool CollisionSystem::IntersectMeasured(ICollideable* a, const ShapeRecord& recordA, ICollideable* b,
                                        const ShapeRecord& recordB, CollisionInfo& info)
{
    // IntersectClosedForm measures spheres, boxes and capsules and hands them to
    // IntersectShapes.
    const auto measured = [](ColliderShape shape)
    { return shape == ColliderShape::Sphere || shape == ColliderShape::Capsule || shape == ColliderShape::Box; };
    if (!measured(recordA.shape) || !measured(recordB.shape))
        return Intersect(a, b, info);
    bool intersects = false;
    if (IntersectShapes(recordA, recordB, info, intersects))
        return intersects;
    return IntersectGeneral(a, b, info);
}

bool CollisionSystem::IntersectGeneral(ICollideable* a, ICollideable* b, CollisionInfo& info)
{
    // Both searches below ask the shapes for support points many times over: each
    // collider's figures are worked out once for them.
    const SupportMap mapA(a);
    const SupportMap mapB(b);
    if (SeparatedFromSlab(a, mapA, b) || SeparatedFromSlab(b, mapB, a))
        return false;
    return IntersectBySupport(a, mapA, b, mapB, info);
}

bool CollisionSystem::IntersectBySupport(ICollideable* a, ICollideable* b, CollisionInfo& info)
{
    if (!a || !b)
        return false;
    return IntersectBySupport(a, SupportMap(a), b, SupportMap(b), info);
}

bool CollisionSystem::IntersectBySupport(ICollideable* a, const SupportMap& mapA, ICollideable* b,
                                         const SupportMap& mapB, CollisionInfo& info)
{
    // Most pairs the broad phase hands over are apart. Along the line from A's
    // centre towards B's the two support points often prove it at once, which
    // spares the search.
    const XMVECTOR between = XMVectorSubtract(Load(b->GetBoundingSphere().centre), Load(a->GetBoundingSphere().centre));
    if (XMVectorGetX(XMVector3LengthSq(between)) > 0.0f)
    {
        const XMVECTOR towardsB = XMVector3Normalize(between);
        const SimplexPoint probe = SupportDifference(Store(towardsB), mapA, mapB);
        if (Dot(Load(probe.w), towardsB) < 0.0f)
            return false;
        if (IsTouching(probe, towardsB, info))
            return true;
    }

    // The search itself starts in a drawn direction: a fixed one (such as that
    // line) runs aligned pairs into simplices that pass through the origin.
    const float dz = Random::NextFloat("General");
    const float dy = Random::NextFloat("General");
    const float dx = Random::NextFloat("General");
    XMVECTOR direction = XMVectorSet(dx, dy, dz, 0.0f);

    std::vector<SimplexPoint>& simplex = Scratch().simplex;
    simplex.clear();
    bool enclosed = false;
    for (int evaluation = 0; evaluation < kMaxSupportEvaluations && !enclosed; ++evaluation)
    {
        direction = XMVector3Normalize(direction);
        const SimplexPoint point = SupportDifference(Store(direction), mapA, mapB);
        const XMVECTOR w = Load(point.w);
        if (Dot(w, direction) < 0.0f)
            return false;
        if (IsTouching(point, direction, info))
            return true;

        const size_t sizeBefore = simplex.size();
        simplex.push_back(point);
        switch (sizeBefore)
        {
        case 0:
            direction = XMVectorNegate(w);
            break;
        case 1:
            enclosed = SimplexLine(simplex, direction);
            break;
        case 2:
            enclosed = SimplexTriangle(simplex, direction);
            break;
        default:
            enclosed = SimplexTetrahedron(simplex, direction);
            break;
        }
    }
    if (!enclosed)
        return false;

    for (size_t i = 0; i < simplex.size(); ++i)
        for (size_t j = i + 1; j < simplex.size(); ++j)
            if (SameMinkowskiPoint(simplex[i], simplex[j]))
                return false;

    return ExpandPolytope(simplex, mapA, mapB, info);
}

bool CollisionSystem::SimplexLine(std::vector<SimplexPoint>& simplex, XMVECTOR& direction)
{
    const XMVECTOR A = Load(simplex[1].w);
    const XMVECTOR B = Load(simplex[0].w);
    const XMVECTOR ab = XMVectorSubtract(B, A);
    direction = EdgeNormalTowardsOrigin(ab, XMVectorNegate(A));
    return false;
}

bool CollisionSystem::SimplexTriangle(std::vector<SimplexPoint>& simplex, XMVECTOR& direction)
{
    const SimplexPoint c = simplex[0];
    const SimplexPoint b = simplex[1];
    const SimplexPoint a = simplex[2];
    const XMVECTOR A = Load(a.w);
    const XMVECTOR ao = XMVectorNegate(A);
    const XMVECTOR ab = XMVectorSubtract(Load(b.w), A);
    const XMVECTOR ac = XMVectorSubtract(Load(c.w), A);
    const XMVECTOR n = XMVector3Cross(ab, ac);

    if (Dot(XMVector3Cross(ab, n), ao) > 0.0f)
    {
        simplex.assign({b, a});
        direction = EdgeNormalTowardsOrigin(ab, ao);
    }
    else if (Dot(XMVector3Cross(n, ac), ao) > 0.0f)
    {
        simplex.assign({c, a});
        direction = EdgeNormalTowardsOrigin(ac, ao);
    }
    else if (Dot(n, ao) > 0.0f)
    {
        direction = n;
    }
    else
    {
        // The origin lies behind the face: swapping the older points turns the face
        // round.
        simplex.assign({b, c, a});
        direction = XMVectorNegate(n);
    }
    return false;
}

bool CollisionSystem::SimplexTetrahedron(std::vector<SimplexPoint>& simplex, XMVECTOR& direction)
{
    const SimplexPoint d = simplex[0];
    const SimplexPoint c = simplex[1];
    const SimplexPoint b = simplex[2];
    const SimplexPoint a = simplex[3];
    const XMVECTOR A = Load(a.w);
    const XMVECTOR ao = XMVectorNegate(A);
    const XMVECTOR ab = XMVectorSubtract(Load(b.w), A);
    const XMVECTOR ac = XMVectorSubtract(Load(c.w), A);
    const XMVECTOR ad = XMVectorSubtract(Load(d.w), A);
    const XMVECTOR abc = XMVector3Cross(ab, ac);
    const XMVECTOR acd = XMVector3Cross(ac, ad);
    const XMVECTOR adb = XMVector3Cross(ad, ab);

    const int code = (Dot(abc, ao) > 0.0f ? 1 : 0) | (Dot(acd, ao) > 0.0f ? 2 : 0) | (Dot(adb, ao) > 0.0f ? 4 : 0);

    // Each face through A as a triangle (older, old, A) whose normal cross(AB',
    // AC') is the face's.
    auto reduceToFace = [&](int face)
    {
        switch (face)
        {
        case 1:
            simplex.assign({c, b, a});
            break;
        case 2:
            simplex.assign({d, c, a});
            break;
        default:
            simplex.assign({b, d, a});
            break;
        }
        return SimplexTriangle(simplex, direction);
    };

    switch (code)
    {
    case 0:
    case 7:
        return true;
    case 1:
    case 2:
    case 4:
        return reduceToFace(code);
    case 3:   // ABC and ACD share AC, tested from ABC
        return reduceToFace(Dot(XMVector3Cross(abc, ac), ao) > 0.0f ? 2 : 1);
    case 6:   // ACD and ADB share AD, tested from ACD
        return reduceToFace(Dot(XMVector3Cross(acd, ad), ao) > 0.0f ? 4 : 2);
    default:   // 5: ADB and ABC share AB, tested from ADB
        return reduceToFace(Dot(XMVector3Cross(adb, ab), ao) > 0.0f ? 1 : 4);
    }
}

bool CollisionSystem::ExpandPolytope(const std::vector<SimplexPoint>& simplex, const SupportMap& a, const SupportMap& b,
                                     CollisionInfo& info)
{
    PolytopeScratch& scratch = Scratch();
    std::vector<SimplexPoint>& points = scratch.points;
    std::vector<PolytopeFace>& faces = scratch.faces;
    points.assign(simplex.begin(), simplex.begin() + 4);
    faces.clear();
    faces.push_back(MakeFace(points, 3, 2, 1));
    faces.push_back(MakeFace(points, 3, 0, 2));
    faces.push_back(MakeFace(points, 3, 1, 0));
    faces.push_back(MakeFace(points, 2, 0, 1));
    // While no two points share their place (and none is NaN), a point's place in
    // the list names its place in A - B, and edges match by index.
    bool distinct = true;
    for (size_t i = 0; i < 4 && distinct; ++i)
        distinct = Distinct(points[i], points, i);

    for (int iteration = 0; iteration < kMaxPolytopeIterations; ++iteration)
    {
        if (faces.empty())
            return false;
        const size_t nearest = NearestFace(faces);
        const PolytopeFace nearestFace = faces[nearest];
        const SimplexPoint w = SupportDifference(nearestFace.n, a, b);
        // Stopping on the nearest face's progress alone ends early on curved
        // shapes, where two different faces can lie at nearly the same distance
        // with normals far apart.
        const XMVECTOR W = Load(w.w);
        const float tolerance = kPolytopeTolerance + kPolytopeRelativeTolerance * XMVectorGetX(XMVector3Length(W));
        if (Dot(W, Load(nearestFace.n)) - nearestFace.d < tolerance)
        {
            ExtractContact(nearestFace, points, info);
            return true;
        }

        const uint32_t added = static_cast<uint32_t>(points.size());
        distinct = distinct && Distinct(w, points, points.size());
        points.push_back(w);
        scratch.horizon.clear();
        scratch.horizon.emplace_back(nearestFace.v0, nearestFace.v1);
        scratch.horizon.emplace_back(nearestFace.v1, nearestFace.v2);
        scratch.horizon.emplace_back(nearestFace.v2, nearestFace.v0);
        RemoveVisibleFace(added, nearest, points, distinct, faces, scratch.horizon);
        AppendHorizonFaces(added, scratch.horizon, points, faces);
        if (faces.size() > kMaxPolytopeFaces)
            break;
    }

    if (faces.empty())
        return false;
    ExtractContact(faces[NearestFace(faces)], points, info);
    return true;
}

void CollisionSystem::RemoveVisibleFace(uint32_t w, size_t removed, const std::vector<SimplexPoint>& points,
                                        bool distinct, std::vector<PolytopeFace>& faces,
                                        std::vector<PolytopeEdge>& horizon)
{
    if (distinct)
        DropVisibleFaces(w, removed, points, faces, horizon, [](uint32_t i, uint32_t j) { return i == j; });
    else
        DropVisibleFaces(w, removed, points, faces, horizon,
                         [&points](uint32_t i, uint32_t j) { return SameMinkowskiPoint(points[i], points[j]); });
}

void CollisionSystem::AddHorizonFace(uint32_t w, uint32_t a, uint32_t b, const std::vector<SimplexPoint>& points,
                                     std::vector<PolytopeFace>& faces)
{
    AppendHorizonFace(w, a, b, points, faces);
}

void CollisionSystem::ExtractContact(const PolytopeFace& face, const std::vector<SimplexPoint>& points,
                                     CollisionInfo& info)
{
    const SimplexPoint& p0 = points[face.v0];
    const SimplexPoint& p1 = points[face.v1];
    const SimplexPoint& p2 = points[face.v2];
    const XMVECTOR n = Load(face.n);
    info.normal = Store(XMVectorNegate(n));
    info.depth = face.d;

    const XMVECTOR projected = XMVectorScale(n, face.d);
    const XMFLOAT3 weights = Barycentric(projected, Load(p0.w), Load(p1.w), Load(p2.w));
    const XMVECTOR pointA =
        XMVectorAdd(XMVectorAdd(XMVectorScale(Load(p0.a), weights.x), XMVectorScale(Load(p1.a), weights.y)),
                    XMVectorScale(Load(p2.a), weights.z));
    const XMVECTOR pointB =
        XMVectorAdd(XMVectorAdd(XMVectorScale(Load(p0.b), weights.x), XMVectorScale(Load(p1.b), weights.y)),
                    XMVectorScale(Load(p2.b), weights.z));
    info.pointA = Store(pointA);
    info.pointB = Store(pointB);
    ComputeOrthonormalBasis(info.normal, info.tangent1, info.tangent2);
}

XMFLOAT3 CollisionSystem::Barycentric(FXMVECTOR p, FXMVECTOR a, FXMVECTOR b, FXMVECTOR c)
{
    const XMVECTOR e0 = XMVectorSubtract(b, a);
    const XMVECTOR e1 = XMVectorSubtract(c, a);
    const XMVECTOR e2 = XMVectorSubtract(p, a);
    const float d00 = Dot(e0, e0);
    const float d01 = Dot(e0, e1);
    const float d11 = Dot(e1, e1);
    const float d20 = Dot(e2, e0);
    const float d21 = Dot(e2, e1);
    float denominator = d00 * d11 - d01 * d01;
    if (std::fabs(denominator) <= 0.00001f)
        denominator += 0.0001f;
    const float v = (d11 * d20 - d01 * d21) / denominator;
    const float w = (d00 * d21 - d01 * d20) / denominator;
    return XMFLOAT3(1.0f - v - w, v, w);
}

bool CollisionSystem::SphereTest(ICollideable* a, ICollideable* b, CollisionInfo& info)
{
    const BoundingSphere sa = a->GetBoundingSphere();
    const BoundingSphere sb = b->GetBoundingSphere();
    const XMVECTOR ca = Load(sa.centre);
    const XMVECTOR cb = Load(sb.centre);
    const XMVECTOR between = XMVectorSubtract(ca, cb);
    const float distanceSq = Dot(between, between);
    const float radiusSum = sa.radius + sb.radius;
    if (distanceSq > radiusSum * radiusSum)
        return false;
    const XMVECTOR n = XMVector3Normalize(between);
    info.normal = Store(n);
    info.pointA = Store(XMVectorSubtract(ca, XMVectorScale(n, sa.radius)));
    info.pointB = Store(XMVectorAdd(cb, XMVectorScale(n, sb.radius)));
    ComputeOrthonormalBasis(info.normal, info.tangent1, info.tangent2);
    info.depth = std::fabs(std::sqrt(distanceSq) - radiusSum);
    return true;
}

bool CollisionSystem::SampledPenetration(ICollideable* a, ICollideable* b, CollisionInfo& info)
{
    // A missing table counts as empty: there is no direction to sample.
    const std::vector<XMFLOAT4>* directions = Configuration::GetFloat4Table("Terrain3D.LookupTables.poissonRay32");
    if (!directions || directions->empty())
        return false;

    auto penetration = [a, b](FXMVECTOR d)
    {
        const XMFLOAT3 direction = Store(d);
        const SimplexPoint point = SupportDifference(direction, a, b);
        return Dot(Load(point.w), d);
    };

    XMVECTOR best = XMVectorZero();
    float bestPenetration = FLT_MAX;
    for (const XMFLOAT4& entry : *directions)
    {
        const XMVECTOR d = XMVector3Normalize(XMVectorSet(entry.x, entry.y, entry.z, 0.0f));
        const float value = penetration(d);
        if (value < bestPenetration)
        {
            bestPenetration = value;
            best = d;
        }
    }

    for (;;)
    {
        XMFLOAT3 n = Store(best), t1, t2;
        ComputeOrthonormalBasis(n, t1, t2);
        XMVECTOR moved = best;
        for (const XMFLOAT3& tangent : {t1, t2})
        {
            const XMVECTOR probe = XMVector3Normalize(XMVectorAdd(best, XMVectorScale(Load(tangent), 0.1f)));
            const float improvement = bestPenetration - penetration(probe);
            moved = XMVectorAdd(moved, XMVectorScale(Load(tangent), 2.0f * improvement));
        }
        moved = XMVector3Normalize(moved);
        const float value = penetration(moved);
        if (!(bestPenetration - value > 0.001f))
            break;
        best = moved;
        bestPenetration = value;
    }

    info.normal = Store(best);
    info.depth = bestPenetration;
    info.pointA = a->Support(info.normal);
    info.pointB = b->Support(XMFLOAT3(-info.normal.x, -info.normal.y, -info.normal.z));
    ComputeOrthonormalBasis(info.normal, info.tangent1, info.tangent2);
    return true;
}
