#pragma once
// Persistent contact points for every pair of colliders that touches while at least one side is a
// rigid body: up to four points per pair, gathered over successive fixed steps, so that a box lying
// on the floor rests on its corners instead of a single wandering point.
//
// Manifolds are stored under the pair itself (lower address first), so (A, B) and (B, A) share one.
// A manifold goes when one of its colliders is destroyed, or when its pair has not touched for
// longer than the time after which its points would be dropped anyway.
#include "physics/CollisionInfo.h"
#include "physics/ContactManifold.h"
#include <cstddef>
#include <cstdint>

class ICollideable;

struct ColliderPairKey
{
    const ICollideable* low = nullptr;
    const ICollideable* high = nullptr;
    bool operator==(const ColliderPairKey& other) const { return low == other.low && high == other.high; }
};

class ContactCache
{
public:
    // Seconds without contact after which a pair's points are dropped.
    static constexpr float kKeepSeconds = 0.3f;

    static ColliderPairKey PairKey(const ICollideable* a, const ICollideable* b);
    // 64-bit FNV-1a over the addresses of the key's two colliders.
    static uint64_t HashPairKey(const ColliderPairKey& key);

    // Records the contact of the current step (info seen from a).
    static void AddContact(ICollideable* a, ICollideable* b, const CollisionInfo& info);
    // The manifold of the pair, or null.
    static ContactManifold* Find(const ICollideable* a, const ICollideable* b);

    // Drops every manifold the collider takes part in.
    static void ForgetCollider(const ICollideable* collider);
    // Drops the manifolds whose pair has not touched for more than kKeepSeconds by now.
    static void RemoveStale(float now);
    static void Clear();
    static size_t GetManifoldCount();

    // Of the four points, the one not in the triangle of largest area (the first such triangle on
    // ties): 3 for (P0, P1, P2), 2 for (P0, P1, P3), 1 for (P0, P2, P3), 0 for (P1, P2, P3).
    static int ChooseDropped(const DirectX::XMFLOAT3& p0, const DirectX::XMFLOAT3& p1, const DirectX::XMFLOAT3& p2,
                             const DirectX::XMFLOAT3& p3);

private:
    // Follows the manifold's points with the colliders; keeps those still in contact.
    static void Refresh(ContactManifold& manifold, ContactPoint* kept, int& keptCount, float& deepestDepth,
                        int& deepestIndex);
    static void Append(ContactManifold& manifold, ContactPoint* kept, int& keptCount, const CollisionInfo& info);
};
