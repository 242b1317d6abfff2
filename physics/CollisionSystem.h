#pragma once
// Finds and answers the contacts between colliders once per fixed time step. There are no
// instances: the operations work on two process-wide lists of top-level colliders, the active list
// that the step tests and the pending list of colliders registered since the last merge.
//
// A step tests the terrain's collider against every active collider, then the pairs of a
// sort-and-sweep broad phase (the list sorted along x, swept within bands along z); each pair goes
// through the narrow phase (closed forms where the shapes allow, else GJK and EPA over the shapes'
// support functions), the response chosen by the two strategies, and the notification of both
// sides, descending into compound colliders when an owner asks for it. Colliders well above a floor
// slab and pairs that the closed forms find apart are passed over without a narrow-phase call, which
// changes nothing that the step reports or moves.
#include "physics/CollisionInfo.h"
#include "platform/math/XMath.h"
#include <cstdint>
#include <utility>
#include <vector>

class GameObjectManager;
class ICollideable;
struct ContactManifold;
struct ShapeRecord;
class SupportMap;

// A contact found by a query: collider a met collider b as described by info (seen from a).
struct ColliderContact
{
    ICollideable* a = nullptr;
    ICollideable* b = nullptr;
    CollisionInfo info;
};

// A point of the Minkowski difference A - B with the two support points it came from.
struct SimplexPoint
{
    DirectX::XMFLOAT3 w;
    DirectX::XMFLOAT3 a;
    DirectX::XMFLOAT3 b;
};

// A face of the expanding polytope: its corners as places in the polytope's list of points, unit
// outward normal n and distance d = n . w0 from the origin.
struct PolytopeFace
{
    uint32_t v0;
    uint32_t v1;
    uint32_t v2;
    DirectX::XMFLOAT3 n;
    float d;
};

// An edge of the polytope from one point to another, as places in its list of points.
using PolytopeEdge = std::pair<uint32_t, uint32_t>;

using ColliderPair = std::pair<ICollideable*, ICollideable*>;

class CollisionSystem
{
public:
    // Appends the collider to the pending list; a collider already listed stays listed once.
    static void Register(ICollideable* collider);
    // Takes the collider out of whichever list holds it (the last entry takes its place).
    static void Unregister(ICollideable* collider);
    // Appends the pending list to the active list in its order and empties it (main loop, after
    // the frame's update).
    static void MergePending();

    // One fixed step. terrainCollider is the scene terrain's collider (null without terrain).
    static void Step(ICollideable* terrainCollider);
    // The collider of the manager's terrain: null without a manager, a terrain or a terrain collider.
    static ICollideable* GetTerrainCollider(const GameObjectManager* manager);

    // Sorts the active list by the left end of the bounding spheres along x and returns the pairs
    // whose bounding spheres overlap, the earlier collider first, ordered by the first collider's
    // place in the list and then by the second's. The list is reused by the next call.
    static const std::vector<ColliderPair>& BroadPhase();
    // Sort predicate: a's bounding sphere reaches less far towards -x than b's.
    static bool CompareMinX(ICollideable* a, ICollideable* b);

    // Narrow phase, response, notification and descent into compound colliders for one pair; true
    // when a and b intersect. A negative depth descends without limit.
    static bool Collide(ICollideable* a, ICollideable* b, CollisionInfo& info, int depth);

    // Every contact of the collider with the active colliders (itself included when registered),
    // without response or notification.
    static std::vector<ColliderContact> Query(ICollideable* collider, int depth);
    // Query, then both sides of each contact are notified with the same, unmirrored info.
    static void QueryAndNotify(ICollideable* collider, int depth);

    // Whether a and b intersect, and if so the contact in info. Spheres and capsules among
    // themselves, a sphere against a box it does not hold its centre in and a sphere on the slab's
    // top face take a closed-form test; boxes against boxes are rejected at once when a separating
    // axis shows, capsules against boxes when the core stays clear of the box by more than the
    // radius, and any shape outside one of the slab's faces; everything else, and every collider in
    // swept-motion mode, goes through IntersectBySupport.
    static bool Intersect(ICollideable* a, ICollideable* b, CollisionInfo& info);
    // GJK on the Minkowski difference; EPA fills info when the shapes intersect.
    static bool IntersectBySupport(ICollideable* a, ICollideable* b, CollisionInfo& info);
    // The closed-form tests alone: true when they could decide (the answer then in intersects, and
    // the contact in info when they meet); false when the pair needs the general path.
    static bool IntersectClosedForm(ICollideable* a, ICollideable* b, CollisionInfo& info, bool& intersects);
    // IntersectClosedForm for spheres, boxes and capsules measured beforehand.
    static bool IntersectShapes(const ShapeRecord& a, const ShapeRecord& b, CollisionInfo& info, bool& intersects);
    // Whether the closed-form tests find the two measured shapes apart: Intersect would then answer
    // false for the colliders as they were measured, without a search.
    static bool ApartInClosedForm(const ShapeRecord& a, const ShapeRecord& b);
    // Bounding-sphere contact.
    static bool SphereTest(ICollideable* a, ICollideable* b, CollisionInfo& info);
    static SimplexPoint SupportDifference(const DirectX::XMFLOAT3& direction, ICollideable* a, ICollideable* b);
    // Penetration along the best of the directions of the "Terrain3D.LookupTables.poissonRay32"
    // table, refined; false when the table is missing or empty.
    static bool SampledPenetration(ICollideable* a, ICollideable* b, CollisionInfo& info);

    // The response chosen by the strategies of a and b.
    static void Resolve(ICollideable* a, ICollideable* b, const CollisionInfo& info);
    // Moves the collider's owner by sign * 1.1 * depth along the normal.
    static void PushOut(ICollideable* collider, const CollisionInfo& info, float sign);
    // Moves a's owner by +0.55 * depth along the normal and b's owner by the opposite.
    static void PushApart(ICollideable* a, ICollideable* b, const CollisionInfo& info);
    // One-body impulse solver; aIsBody tells whether the rigid body is a's (true) or b's.
    static void SolveOne(ICollideable* a, ICollideable* b, bool aIsBody);
    // Two-body impulse solver.
    static void SolveTwo(ICollideable* a, ICollideable* b);
    // Resolve, then both notifications (b's with the mirrored info).
    static void ResolveAndNotify(ICollideable* a, ICollideable* b, CollisionInfo& info, bool& answerA, bool& answerB);

    static const std::vector<ICollideable*>& GetActiveColliders();
    static const std::vector<ICollideable*>& GetPendingColliders();

    // Tests only: with plain set, the step asks every active collider against the terrain, pairs the
    // colliders by the plain sweep along x and hands every pair whose world boxes meet to Collide:
    // the reference that the faster path must match.
    static void UsePlainStep(bool plain);

private:
    static SimplexPoint SupportDifference(const DirectX::XMFLOAT3& direction, const SupportMap& a, const SupportMap& b);
    // IntersectBySupport with the colliders' support maps at hand.
    static bool IntersectBySupport(ICollideable* a, const SupportMap& mapA, ICollideable* b, const SupportMap& mapB,
                                   CollisionInfo& info);
    static bool SimplexLine(std::vector<SimplexPoint>& simplex, DirectX::XMVECTOR& direction);
    static bool SimplexTriangle(std::vector<SimplexPoint>& simplex, DirectX::XMVECTOR& direction);
    static bool SimplexTetrahedron(std::vector<SimplexPoint>& simplex, DirectX::XMVECTOR& direction);
    static bool ExpandPolytope(const std::vector<SimplexPoint>& simplex, const SupportMap& a, const SupportMap& b,
                               CollisionInfo& info);
    // Drops the face at place `removed` (the nearest, which w was found beyond) and every face the new
    // point w (a place in points) sees, in place and keeping the order of the rest; each edge of a
    // dropped face goes to the horizon unless its reverse is there already, which it then cancels.
    // distinct tells that no two points share their place in A - B (and none is NaN), so that edges
    // match by index.
    static void RemoveVisibleFace(uint32_t w, size_t removed, const std::vector<SimplexPoint>& points, bool distinct,
                                  std::vector<PolytopeFace>& faces, std::vector<PolytopeEdge>& horizon);
    // Appends the face (w, a, b) turned to face away from the origin; a degenerate one is left out.
    static void AddHorizonFace(uint32_t w, uint32_t a, uint32_t b, const std::vector<SimplexPoint>& points,
                               std::vector<PolytopeFace>& faces);
    static void ExtractContact(const PolytopeFace& face, const std::vector<SimplexPoint>& points, CollisionInfo& info);
    static DirectX::XMFLOAT3 Barycentric(DirectX::FXMVECTOR p, DirectX::FXMVECTOR a, DirectX::FXMVECTOR b,
                                         DirectX::FXMVECTOR c);

    // True when the slab collider (a BinaryCollider; false for any other) and the shape are apart
    // along one of the slab's face normals.
    static bool SeparatedFromSlab(ICollideable* shape, ICollideable* slab);
    // SeparatedFromSlab with the shape's support map at hand.
    static bool SeparatedFromSlab(ICollideable* shape, const SupportMap& support, ICollideable* slab);

    static void SolveBody(ContactManifold& manifold, bool firstIsBody);
    // Collide once the contact is found: response, notification and descent.
    static void Answer(ICollideable* a, ICollideable* b, CollisionInfo& info, int depth);
    // Intersect for two colliders measured as they stand.
    static bool IntersectMeasured(ICollideable* a, const ShapeRecord& recordA, ICollideable* b,
                                  const ShapeRecord& recordB, CollisionInfo& info);
    // Intersect past the closed forms: the slab's face test, then IntersectBySupport.
    static bool IntersectGeneral(ICollideable* a, ICollideable* b, CollisionInfo& info);
    // BroadPhase; shapesCurrent tells that the step's spheres and shape records of the active list
    // are still valid.
    static const std::vector<ColliderPair>& FindPairs(bool shapesCurrent);
    static void CollectContacts(ICollideable* q, ICollideable* c, std::vector<ColliderContact>& result, int depth);
};
