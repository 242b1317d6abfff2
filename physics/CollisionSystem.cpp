#include "physics/CollisionSystem.h"

#include "core/MyTime.h"
#include "physics/CapsuleCollider.h"
#include "physics/ContactCache.h"
#include "physics/ICollideable.h"
#include "physics/OBBCollider.h"
#include "physics/SphereCollider.h"
#include "scene/GameObjectManager.h"
#include "world/ITerrain.h"

using namespace DirectX;

namespace
{
// World-axis box around a collider: its lowest and highest corner.
struct Box
{
    XMFLOAT3 low;
    XMFLOAT3 high;
};

struct SystemLists
{
    std::vector<ICollideable*> active;
    std::vector<ICollideable*> pending;
    // Broad-phase work, reused from step to step.
    std::vector<ColliderPair> pairs;
    // Per pair: whether the two colliders' world boxes meet; pairs whose boxes are apart cannot
    // touch and skip the narrow phase.
    std::vector<uint8_t> pairBoxesMeet;
    std::vector<BoundingSphere> spheres;
    std::vector<Box> boxes;
    // Set while a step runs: unregistering then leaves a null entry in the active list (closed
    // when the step ends) and clears the collider out of the step's pairs.
    bool stepping = false;
    bool activeHasGaps = false;
};

SystemLists& Lists()
{
    static SystemLists lists;
    return lists;
}

bool RemoveFirst(std::vector<ICollideable*>& list, ICollideable* collider)
{
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (list[i] != collider)
            continue;
        list[i] = list.back();
        list.pop_back();
        return true;
    }
    return false;
}

void CloseActiveGaps(SystemLists& lists)
{
    lists.activeHasGaps = false;
    size_t i = 0;
    while (i < lists.active.size())
    {
        if (lists.active[i])
        {
            ++i;
            continue;
        }
        lists.active[i] = lists.active.back();
        lists.active.pop_back();
    }
}

float MinX(const BoundingSphere& s)
{
    return s.centre.x - s.radius;
}

// Stable insertion sort of the colliders (and their spheres and boxes) by the left end along x. The
// list keeps its order from the previous step, so it is nearly sorted and this runs in about
// linear time.
void SortByMinX(std::vector<ICollideable*>& colliders, std::vector<BoundingSphere>& spheres, std::vector<Box>& boxes)
{
    for (size_t i = 1; i < colliders.size(); ++i)
    {
        ICollideable* collider = colliders[i];
        const BoundingSphere sphere = spheres[i];
        const Box box = boxes[i];
        const float key = MinX(sphere);
        size_t j = i;
        while (j > 0 && key < MinX(spheres[j - 1]))
        {
            colliders[j] = colliders[j - 1];
            spheres[j] = spheres[j - 1];
            boxes[j] = boxes[j - 1];
            --j;
        }
        colliders[j] = collider;
        spheres[j] = sphere;
        boxes[j] = box;
    }
}

Box BoxAround(FXMVECTOR low, FXMVECTOR high)
{
    Box box;
    XMStoreFloat3(&box.low, low);
    XMStoreFloat3(&box.high, high);
    return box;
}

// The world box of a collider: tight for spheres, boxes and capsules at rest, the bounding sphere's
// box for swept motion and other shapes (the sphere then holds the whole sweep).
Box WorldBox(ICollideable* collider, const BoundingSphere& sphere)
{
    const XMVECTOR centre = XMLoadFloat3(&sphere.centre);
    if (!collider->IsSweeping())
    {
        switch (collider->GetShape())
        {
        case ColliderShape::Box:
        {
            XMVECTOR axes[3];
            static_cast<OBBCollider*>(collider)->GetWorldAxes(axes);
            const XMVECTOR extent =
                XMVectorAdd(XMVectorAdd(XMVectorAbs(axes[0]), XMVectorAbs(axes[1])), XMVectorAbs(axes[2]));
            return BoxAround(XMVectorSubtract(centre, extent), XMVectorAdd(centre, extent));
        }
        case ColliderShape::Capsule:
        {
            XMVECTOR end1, end2;
            float radius = 0.0f;
            static_cast<CapsuleCollider*>(collider)->GetCore(end1, end2, radius);
            const XMVECTOR r = XMVectorReplicate(radius);
            return BoxAround(XMVectorSubtract(XMVectorMin(end1, end2), r), XMVectorAdd(XMVectorMax(end1, end2), r));
        }
        default:
            break;
        }
    }
    const XMVECTOR r = XMVectorReplicate(sphere.radius);
    return BoxAround(XMVectorSubtract(centre, r), XMVectorAdd(centre, r));
}

// Touching boxes meet.
bool BoxesMeet(const Box& a, const Box& b)
{
    return a.low.x <= b.high.x && b.low.x <= a.high.x && a.low.y <= b.high.y && b.low.y <= a.high.y &&
           a.low.z <= b.high.z && b.low.z <= a.high.z;
}

bool SpheresOverlap(const BoundingSphere& a, const BoundingSphere& b)
{
    const float dx = a.centre.x - b.centre.x;
    const float dy = a.centre.y - b.centre.y;
    const float dz = a.centre.z - b.centre.z;
    const float reach = a.radius + b.radius;
    return dx * dx + dy * dy + dz * dz < reach * reach;
}
}   // namespace

void CollisionSystem::Register(ICollideable* collider)
{
    if (!collider || collider->listedInSystem)
        return;
    Lists().pending.push_back(collider);
    collider->listedInSystem = true;
}

void CollisionSystem::Unregister(ICollideable* collider)
{
    if (!collider || !collider->listedInSystem)
        return;
    SystemLists& lists = Lists();
    collider->listedInSystem = false;
    if (RemoveFirst(lists.pending, collider))
        return;
    if (!lists.stepping)
    {
        RemoveFirst(lists.active, collider);
        return;
    }
    for (ICollideable*& entry : lists.active)
    {
        if (entry == collider)
        {
            entry = nullptr;
            lists.activeHasGaps = true;
            break;
        }
    }
    for (ColliderPair& pair : lists.pairs)
        if (pair.first == collider || pair.second == collider)
            pair = ColliderPair(nullptr, nullptr);
}

void CollisionSystem::MergePending()
{
    SystemLists& lists = Lists();
    lists.active.insert(lists.active.end(), lists.pending.begin(), lists.pending.end());
    lists.pending.clear();
}

const std::vector<ICollideable*>& CollisionSystem::GetActiveColliders()
{
    return Lists().active;
}

const std::vector<ICollideable*>& CollisionSystem::GetPendingColliders()
{
    return Lists().pending;
}

void CollisionSystem::Step(ICollideable* terrainCollider)
{
    SystemLists& lists = Lists();
    const bool outermost = !lists.stepping;
    lists.stepping = true;

    // One contact record serves every test of the step.
    CollisionInfo info;
    if (terrainCollider)
    {
        for (size_t i = 0; i < lists.active.size(); ++i)
            if (ICollideable* collider = lists.active[i])
                Collide(collider, terrainCollider, info, -1);
    }

    const std::vector<ColliderPair>& pairs = BroadPhase();
    for (size_t i = 0; i < pairs.size(); ++i)
    {
        const ColliderPair pair = pairs[i];
        if (pair.first && pair.second && lists.pairBoxesMeet[i])
            Collide(pair.first, pair.second, info, -1);
    }

    if (outermost)
    {
        lists.stepping = false;
        if (lists.activeHasGaps)
            CloseActiveGaps(lists);
        ContactCache::RemoveStale(MyTime::Instance()->GetElapsedTime());
    }
}

ICollideable* CollisionSystem::GetTerrainCollider(const GameObjectManager* manager)
{
    if (!manager)
        return nullptr;
    ITerrain* terrain = manager->GetTerrain();
    return terrain ? terrain->GetCollider() : nullptr;
}

bool CollisionSystem::CompareMinX(ICollideable* a, ICollideable* b)
{
    return MinX(a->GetBoundingSphere()) < MinX(b->GetBoundingSphere());
}

const std::vector<ColliderPair>& CollisionSystem::BroadPhase()
{
    SystemLists& lists = Lists();
    if (lists.activeHasGaps)
        CloseActiveGaps(lists);

    // Every sphere is asked for once per step; the sort and the sweep work on the copies.
    std::vector<BoundingSphere>& spheres = lists.spheres;
    std::vector<Box>& boxes = lists.boxes;
    spheres.resize(lists.active.size());
    boxes.resize(lists.active.size());
    for (size_t i = 0; i < lists.active.size(); ++i)
    {
        spheres[i] = lists.active[i]->GetBoundingSphere();
        boxes[i] = WorldBox(lists.active[i], spheres[i]);
    }
    SortByMinX(lists.active, spheres, boxes);

    // Sweep along x; of the colliders whose x ranges overlap, only pairs whose bounding spheres
    // overlap are kept, so the pair count follows the real neighbourhood and not the slab's width.
    lists.pairs.clear();
    lists.pairBoxesMeet.clear();
    const size_t count = lists.active.size();
    for (size_t i = 0; i < count; ++i)
    {
        const BoundingSphere& si = spheres[i];
        const float maxX = si.centre.x + si.radius;
        for (size_t j = i + 1; j < count; ++j)
        {
            const BoundingSphere& sj = spheres[j];
            if (!(MinX(sj) < maxX))
                break;
            if (SpheresOverlap(si, sj))
            {
                lists.pairs.emplace_back(lists.active[i], lists.active[j]);
                lists.pairBoxesMeet.push_back(BoxesMeet(boxes[i], boxes[j]) ? 1 : 0);
            }
        }
    }
    return lists.pairs;
}

bool CollisionSystem::Collide(ICollideable* a, ICollideable* b, CollisionInfo& info, int depth)
{
    if (!Intersect(a, b, info))
        return false;
    Resolve(a, b, info);
    const bool answerA = a->NotifyCollision(b, info);
    info.Mirror();
    const bool answerB = b->NotifyCollision(a, info);

    if (!answerA && !answerB)
        return true;
    if (!a->HasChildren() && !b->HasChildren())
        return true;
    if (depth == 0)
        return true;

    const bool descendA = a->HasChildren() && answerA;
    const bool descendB = b->HasChildren() && answerB;
    if (!descendA && !descendB)
        return true;

    // Copies: a callback may change the children while the loop runs.
    const std::vector<ICollideable*> listA = descendA ? a->GetChildren() : std::vector<ICollideable*>{a};
    const std::vector<ICollideable*> listB = descendB ? b->GetChildren() : std::vector<ICollideable*>{b};
    for (ICollideable* first : listA)
        for (ICollideable* second : listB)
            Collide(first, second, info, depth - 1);
    return true;
}

std::vector<ColliderContact> CollisionSystem::Query(ICollideable* collider, int depth)
{
    std::vector<ColliderContact> result;
    if (!collider)
        return result;
    const BoundingSphere q = collider->GetBoundingSphere();
    // Nothing reached from here notifies anyone, so the active list cannot change under the loop.
    const std::vector<ICollideable*>& candidates = Lists().active;
    for (ICollideable* candidate : candidates)
    {
        if (!candidate)
            continue;
        const BoundingSphere c = candidate->GetBoundingSphere();
        const bool overlapX =
            q.centre.x - q.radius < c.centre.x + c.radius && q.centre.x + q.radius > c.centre.x - c.radius;
        const bool overlapY =
            q.centre.y - q.radius < c.centre.y + c.radius && q.centre.y + q.radius > c.centre.y - c.radius;
        if (overlapX && overlapY)
            CollectContacts(collider, candidate, result, depth);
    }
    return result;
}

void CollisionSystem::CollectContacts(ICollideable* q, ICollideable* c, std::vector<ColliderContact>& result, int depth)
{
    CollisionInfo info;
    if (!Intersect(q, c, info))
        return;
    result.push_back(ColliderContact{q, c, info});
    if ((!q->HasChildren() && !c->HasChildren()) || depth == 0)
        return;
    const std::vector<ICollideable*> listQ = q->HasChildren() ? q->GetChildren() : std::vector<ICollideable*>{q};
    const std::vector<ICollideable*> listC = c->HasChildren() ? c->GetChildren() : std::vector<ICollideable*>{c};
    for (ICollideable* first : listQ)
        for (ICollideable* second : listC)
            CollectContacts(first, second, result, depth - 1);
}

void CollisionSystem::QueryAndNotify(ICollideable* collider, int depth)
{
    const std::vector<ColliderContact> contacts = Query(collider, depth);
    for (const ColliderContact& contact : contacts)
    {
        contact.a->NotifyCollision(contact.b, contact.info);
        contact.b->NotifyCollision(contact.a, contact.info);
    }
}
