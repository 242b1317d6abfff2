/*
 * Keeps up to four contact points per collider pair between fixed steps, in one map keyed by the
 * unordered pair and held in a function-local static. AddContact finds or creates the pair's
 * manifold and turns the new contact to the first collider's view. Refresh then carries the stored
 * local points into world space with the colliders' current matrices and drops those that
 * separated or slid. The new point may then join: ChooseDropped keeps the widest spread when all
 * four slots are full, and Append stores the point in both local frames. ForgetCollider and
 * RemoveStale prune the same map.
 */
#include "physics/ContactCache.h"

#include "core/MathHelpers.h"
#include "core/MyTime.h"
#include "physics/ICollideable.h"
#include "physics/RigidBody.h"
#include "physics/VectorShorthand.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <unordered_map>

using namespace DirectX;
using namespace VectorShorthand;

namespace
{
// About 0.03 units apart: a new point this close to a kept one, on either collider, counts as that
// point.
constexpr float kSamePointDistanceSq = 0.001f;   // squared world units
// Compared with depth = (B − A)·normal, so a point survives until that value drops below −0.1.
constexpr float kSeparationLimit = -0.1f;        // a point this far apart along the normal is forgotten
// Measured as |apart·t1| + |apart·t2|; for example, tangent offsets of 0.006 and 0.005 give 0.011,
// and the point is dropped.
constexpr float kSlideLimit = 0.01f;             // a point that slid this far in the tangent plane is forgotten
// The lowest finite float, so any finite depth beats it and the first kept point in Refresh
// becomes the deepest.
constexpr float kNoDepth = -3.4028235e38f;

struct PairKeyHash
{
    // Narrows the 64-bit hash to size_t for unordered_map; where size_t has 32 bits, the high bits
    // are cut off.
    size_t operator()(const ColliderPairKey& key) const { return static_cast<size_t>(ContactCache::HashPairKey(key)); }
};

using ManifoldMap = std::unordered_map<ColliderPairKey, ContactManifold, PairKeyHash>;

ManifoldMap& Manifolds()
{
    // Constructed on first call and shared by every ContactCache function.
    static ManifoldMap manifolds;
    return manifolds;
}

float DistanceSq(const XMFLOAT3& a, const XMFLOAT3& b)
{
    const XMVECTOR d = XMVectorSubtract(Load(a), Load(b));
    return Dot(d, d);
}

// A local normal of the collider brought to world space by the inverse transpose of its world matrix.
XMVECTOR NormalToWorld(ICollideable* collider, const XMFLOAT3& localNormal)
{
    const XMMATRIX normalTransform = XMMatrixTranspose(collider->GetInverseWorldMatrix());
    return XMVector3Normalize(XMVector3TransformNormal(Load(localNormal), normalTransform));
}

// The inverse of that normal transform, the transpose of the world matrix.
XMVECTOR NormalToLocal(ICollideable* collider, const XMFLOAT3& worldNormal)
{
    const XMMATRIX inverseNormalTransform = XMMatrixTranspose(collider->GetWorldMatrix());
    return XMVector3Normalize(XMVector3TransformNormal(Load(worldNormal), inverseNormalTransform));
}

bool IsMovingBody(ICollideable* collider)
{
    const RigidBody* body = collider->GetRigidBody();
    // Refresh uses this to decide which collider's frame the normal follows.
    return collider->strategy == CR_Rigidbody && body && !body->IsFrozen();
}

float TriangleArea(const XMFLOAT3& a, const XMFLOAT3& b, const XMFLOAT3& c)
{
    const XMVECTOR cross = XMVector3Cross(XMVectorSubtract(Load(b), Load(a)), XMVectorSubtract(Load(c), Load(a)));
    // Half the cross-product length, which is zero for collinear or coincident points.
    return 0.5f * XMVectorGetX(XMVector3Length(cross));
}
}   // namespace

ColliderPairKey ContactCache::PairKey(const ICollideable* a, const ICollideable* b)
{
    ColliderPairKey key;
    // std::less gives a total order over pointers, where built-in < on unrelated objects is
    // unspecified, so (a, b) and (b, a) build the same key.
    const bool aFirst = std::less<const ICollideable*>()(a, b);
    key.low = aFirst ? a : b;
    key.high = aFirst ? b : a;
    return key;
}

uint64_t ContactCache::HashPairKey(const ColliderPairKey& key)
{
    // FNV-1a starts from the offset basis, then for each byte applies an xor followed by a
    // multiply with the prime.
    uint64_t hash = 14695981039346656037ull;
    const void* addresses[2] = {key.low, key.high};
    unsigned char bytes[sizeof(addresses)];
    // The pointer values themselves are hashed byte by byte, low collider first.
    std::memcpy(bytes, addresses, sizeof(addresses));
    for (unsigned char byte : bytes)
    {
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    return hash;
}

ContactManifold* ContactCache::Find(const ICollideable* a, const ICollideable* b)
{
    ManifoldMap& manifolds = Manifolds();
    auto found = manifolds.find(PairKey(a, b));
    // Elements of unordered_map do not move on rehash, so the pointer holds until ForgetCollider,
    // RemoveStale or Clear erases this manifold.
    return found == manifolds.end() ? nullptr : &found->second;
}

void ContactCache::ForgetCollider(const ICollideable* collider)
{
    ManifoldMap& manifolds = Manifolds();
    // erase returns the next iterator, so the loop advances by hand only when nothing was erased.
    for (auto it = manifolds.begin(); it != manifolds.end();)
    {
        if (it->first.low == collider || it->first.high == collider)
            it = manifolds.erase(it);
        else
            ++it;
    }
}

void ContactCache::RemoveStale(float now)
{
    ManifoldMap& manifolds = Manifolds();
    for (auto it = manifolds.begin(); it != manifolds.end();)
    {
        // Example: lastUpdate 1.0 gives 1.3 < 1.35 at now 1.35, so the manifold goes; at now 1.3
        // it stays.
        if (it->second.lastUpdate + kKeepSeconds < now)
            it = manifolds.erase(it);
        else
            ++it;
    }
}

void ContactCache::Clear()
{
    Manifolds().clear();
}

size_t ContactCache::GetManifoldCount()
{
    return Manifolds().size();
}

void ContactCache::AddContact(ICollideable* a, ICollideable* b, const CollisionInfo& contact)
{
    // A null side adds nothing and creates no manifold.
    if (!a || !b)
        return;
    const float now = MyTime::Instance()->GetElapsedTime();
    // try_emplace default-constructs a manifold only when the key is absent; inserted.second says
    // this call created it, and only then are the colliders' roles fixed.
    auto inserted = Manifolds().try_emplace(PairKey(a, b));
    ContactManifold& manifold = inserted.first->second;
    if (inserted.second)
    {
        manifold.firstCollider = a;
        manifold.secondCollider = b;
        manifold.lastUpdate = now;
    }

    // The manifold reads everything from its first collider.
    CollisionInfo info = contact;
    if (manifold.firstCollider != a && manifold.firstCollider == b)
        info.Mirror();

    // A pair apart longer than kKeepSeconds restarts with no points; a fresh manifold has
    // lastUpdate = now and is not cleared here.
    if (manifold.lastUpdate + kKeepSeconds < now)
        manifold.pointCount = 0;
    manifold.lastUpdate = now;

    // Working copy: Refresh fills it with survivors, the replacement logic below edits it, and
    // only the end of this method writes it back.
    ContactPoint kept[ContactManifold::kMaxPoints];
    int keptCount = 0;
    float deepestDepth = kNoDepth;
    int deepestIndex = 0;
    Refresh(manifold, kept, keptCount, deepestDepth, deepestIndex);

    bool distinct = true;
    // If a kept point, already refreshed, lies this close on either side, it stands in for the new
    // point, which is not added.
    for (int i = 0; i < keptCount && distinct; ++i)
    {
        if (DistanceSq(kept[i].worldPointA, info.pointA) < kSamePointDistanceSq ||
            DistanceSq(kept[i].worldPointB, info.pointB) < kSamePointDistanceSq)
            distinct = false;
    }

    bool add = distinct;
    if (distinct && keptCount == ContactManifold::kMaxPoints)
    {
        // The new point is deeper than all four kept points, so it is added, and one of the four,
        // possibly the deepest, is dropped by area.
        if (deepestDepth < info.depth)
        {
            const int dropped =
                ChooseDropped(kept[0].worldPointA, kept[1].worldPointA, kept[2].worldPointA, kept[3].worldPointA);
            // Swap-with-last removal, so the order of points is not preserved.
            kept[dropped] = kept[keptCount - 1];
            --keptCount;
        }
        else
        {
            // The deepest kept point stays; the new point competes with the other three.
            int others[3];
            int o = 0;
            for (int i = 0; i < keptCount; ++i)
                if (i != deepestIndex)
                    others[o++] = i;
            const int chosen = ChooseDropped(kept[others[0]].worldPointA, kept[others[1]].worldPointA,
                                             kept[others[2]].worldPointA, info.pointA);
            // Index 3 is the new point: it lies outside the largest triangle and is discarded.
            if (chosen == 3)
            {
                add = false;
            }
            else
            {
                kept[others[chosen]] = kept[keptCount - 1];
                --keptCount;
            }
        }
    }
    if (add)
        Append(manifold, kept, keptCount, info);

    for (int i = 0; i < keptCount; ++i)
        manifold.points[i] = kept[i];
    manifold.pointCount = keptCount;
}

void ContactCache::Refresh(ContactManifold& manifold, ContactPoint* kept, int& keptCount, float& deepestDepth,
                           int& deepestIndex)
{
    ICollideable* first = manifold.firstCollider;
    ICollideable* second = manifold.secondCollider;

    // The normal follows the collider that does not move by itself.
    XMVECTOR n;
    const bool firstMoves = IsMovingBody(first);
    const bool secondMoves = IsMovingBody(second);
    // If both colliders move, the normal is the mean of the two transformed normals. If only the
    // first moves, the second's normal is used; otherwise, including when neither moves, the
    // first's.
    if (firstMoves && secondMoves)
        n = XMVectorScale(
            XMVectorAdd(NormalToWorld(first, manifold.localNormalA), NormalToWorld(second, manifold.localNormalB)),
            0.5f);
    else if (firstMoves)
        n = NormalToWorld(second, manifold.localNormalB);
    else
        n = NormalToWorld(first, manifold.localNormalA);
    manifold.normal = Store(n);
    // Tangents are rebuilt from the refreshed normal, so the slide test measures in the current
    // tangent plane.
    ComputeOrthonormalBasis(manifold.normal, manifold.tangent1, manifold.tangent2);
    const XMVECTOR t1 = Load(manifold.tangent1);
    const XMVECTOR t2 = Load(manifold.tangent2);

    const XMMATRIX firstWorld = first->GetWorldMatrix();
    const XMMATRIX secondWorld = second->GetWorldMatrix();
    // The outputs are reset, so kept holds only this step's survivors, at most pointCount of them.
    keptCount = 0;
    deepestDepth = kNoDepth;
    deepestIndex = 0;
    for (int i = 0; i < manifold.pointCount; ++i)
    {
        const ContactPoint& point = manifold.points[i];
        const XMVECTOR worldA = XMVector3TransformCoord(Load(point.localPointA), firstWorld);
        const XMVECTOR worldB = XMVector3TransformCoord(Load(point.localPointB), secondWorld);
        const XMVECTOR apart = XMVectorSubtract(worldB, worldA);
        const float depth = Dot(apart, n);
        const float slide = std::fabs(Dot(apart, t2)) + std::fabs(Dot(apart, t1));
        if (depth < kSeparationLimit || slide > kSlideLimit)
            continue;
        // The stored local points are copied unchanged; only the world positions and depth are
        // refreshed.
        ContactPoint& survivor = kept[keptCount];
        survivor = point;
        survivor.worldPointA = Store(worldA);
        survivor.worldPointB = Store(worldB);
        survivor.depth = depth;
        if (depth > deepestDepth)
        {
            deepestDepth = depth;
            deepestIndex = keptCount;
        }
        ++keptCount;
    }
}

int ContactCache::ChooseDropped(const XMFLOAT3& p0, const XMFLOAT3& p1, const XMFLOAT3& p2, const XMFLOAT3& p3)
{
    // Areas in 3D: the points of a floor contact differ in x and z only, so any single projection
    // plane would flatten some contact sets to nothing.
    const float areas[4] = {TriangleArea(p0, p1, p2), TriangleArea(p0, p1, p3), TriangleArea(p0, p2, p3),
                            TriangleArea(p1, p2, p3)};
    int largest = 0;
    for (int i = 1; i < 4; ++i)
        if (areas[i] > areas[largest])
            largest = i;
    // Triangle i leaves out point 3 − i. For example, areas {1, 4, 2, 3} pick triangle 1 (P0, P1,
    // P3) and return 2; the strict > keeps the first triangle on ties.
    return 3 - largest;
}

void ContactCache::Append(ContactManifold& manifold, ContactPoint* kept, int& keptCount, const CollisionInfo& info)
{
    ICollideable* first = manifold.firstCollider;
    ICollideable* second = manifold.secondCollider;
    // Each appended contact replaces the manifold's normal and tangents, and the local normals are
    // recomputed from it for the next Refresh.
    manifold.normal = info.normal;
    manifold.tangent1 = info.tangent1;
    manifold.tangent2 = info.tangent2;
    manifold.localNormalA = Store(NormalToLocal(first, info.normal));
    manifold.localNormalB = Store(NormalToLocal(second, info.normal));

    ContactPoint& point = kept[keptCount];
    // The points are stored in each collider's local frame so that Refresh can follow them with
    // the colliders' later world matrices.
    point.localPointA = Store(XMVector3TransformCoord(Load(info.pointA), first->GetInverseWorldMatrix()));
    point.localPointB = Store(XMVector3TransformCoord(Load(info.pointB), second->GetInverseWorldMatrix()));
    point.worldPointA = info.pointA;
    point.worldPointB = info.pointB;
    point.depth = info.depth;
    // Needs a free slot; AddContact removes a point first when all four are taken.
    ++keptCount;
}
