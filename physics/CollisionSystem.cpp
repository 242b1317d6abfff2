#include "physics/CollisionSystem.h"

#include "core/MyTime.h"
#include "physics/BinaryCollider.h"
#include "physics/BroadPhaseBands.h"
#include "physics/CapsuleCollider.h"
#include "physics/ContactCache.h"
#include "physics/ICollideable.h"
#include "physics/ShapeRecord.h"
#include "scene/GameObjectManager.h"
#include "scene/PlacementVersion.h"
#include "world/ITerrain.h"

#include <cmath>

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
    // Per pair: what the closed forms said of the shapes as the broad phase measured them (apart,
    // meeting, or not asked yet), valid while no node has moved since.
    std::vector<uint8_t> pairApart;
    std::vector<BoundingSphere> spheres;
    std::vector<Box> boxes;
    BroadPhaseBands bands;
    // The pairs as places in the sorted active list.
    std::vector<BroadPhaseBands::IndexPair> indexPairs;
    // The shapes of the active colliders in the sorted list, each with the placement version it was
    // measured at. An answered contact may move anyone; a record taken before any node moved still
    // holds, an older one is measured again before it is read.
    std::vector<ShapeRecord> records;
    std::vector<uint64_t> recordVersion;
    // Per place: whether its world box has been worked out in this broad phase.
    std::vector<uint8_t> boxReady;
    // Counts every change of the active list's members (merges, removals, closed gaps).
    uint64_t listChanges = 0;
    // Whether the spheres, records, boxes and pairs above were found at this placement version and
    // this count of list changes. While both still hold, no node has moved and no collider has come
    // or gone since, and the broad phase would find the very same again.
    bool pairsHeld = false;
    uint64_t heldPlacement = 0;
    uint64_t heldListChanges = 0;
    // Tests only: the step as it reads in its plainest form, to check the fast one against.
    bool plainStep = false;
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
    ++lists.listChanges;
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
    return BroadPhaseBands::LeftEnd(s);
}

// Stable insertion sort of the colliders, their spheres and their records by the left end along x.
// The list keeps its order from the previous step, so it is nearly sorted and this runs in about
// linear time.
void SortByMinX(std::vector<ICollideable*>& colliders, std::vector<BoundingSphere>& spheres,
                std::vector<ShapeRecord>& records)
{
    for (size_t i = 1; i < colliders.size(); ++i)
    {
        const float key = MinX(spheres[i]);
        if (!(key < MinX(spheres[i - 1])))
            continue;
        ICollideable* collider = colliders[i];
        const BoundingSphere sphere = spheres[i];
        const ShapeRecord record = records[i];
        size_t j = i;
        while (j > 0 && key < MinX(spheres[j - 1]))
        {
            colliders[j] = colliders[j - 1];
            spheres[j] = spheres[j - 1];
            records[j] = records[j - 1];
            --j;
        }
        colliders[j] = collider;
        spheres[j] = sphere;
        records[j] = record;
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
Box WorldBox(const ShapeRecord& shape, const BoundingSphere& sphere)
{
    if (!shape.sweeping)
    {
        switch (shape.shape)
        {
        case ColliderShape::Box:
        {
            const XMVECTOR extent = XMVectorAdd(XMVectorAdd(XMVectorAbs(shape.axes[0]), XMVectorAbs(shape.axes[1])),
                                                XMVectorAbs(shape.axes[2]));
            return BoxAround(XMVectorSubtract(shape.centre, extent), XMVectorAdd(shape.centre, extent));
        }
        case ColliderShape::Capsule:
        {
            const XMVECTOR r = XMVectorReplicate(shape.radius);
            return BoxAround(XMVectorSubtract(XMVectorMin(shape.p, shape.q), r),
                             XMVectorAdd(XMVectorMax(shape.p, shape.q), r));
        }
        default:
            break;
        }
    }
    const XMVECTOR centre = XMLoadFloat3(&sphere.centre);
    const XMVECTOR r = XMVectorReplicate(sphere.radius);
    return BoxAround(XMVectorSubtract(centre, r), XMVectorAdd(centre, r));
}

enum PairApart : uint8_t
{
    kNotAsked,
    kApart,
    kMeeting,
};

// Whether the broad phase's last findings still hold (the plain step always finds them afresh).
bool FoundPairsHold(const SystemLists& lists)
{
    return lists.pairsHeld && !lists.plainStep && lists.heldPlacement == PlacementVersion::Current() &&
           lists.heldListChanges == lists.listChanges;
}

// The record of the collider at this place of the sorted active list, measured again when a node has
// moved since it was taken.
const ShapeRecord& MeasuredShape(SystemLists& lists, uint32_t place, ICollideable* collider)
{
    const uint64_t version = PlacementVersion::Current();
    if (lists.recordVersion[place] != version)
    {
        ShapeRecord::Measure(collider, lists.records[place]);
        lists.recordVersion[place] = version;
    }
    return lists.records[place];
}

// The world box of the collider at this place, as the broad phase found it.
const Box& BoxAt(SystemLists& lists, uint32_t place)
{
    if (!lists.boxReady[place])
    {
        lists.boxes[place] = WorldBox(MeasuredShape(lists, place, lists.active[place]), lists.spheres[place]);
        lists.boxReady[place] = 1;
    }
    return lists.boxes[place];
}

// Touching boxes meet.
bool BoxesMeet(const Box& a, const Box& b)
{
    return a.low.x <= b.high.x && b.low.x <= a.high.x && a.low.y <= b.high.y && b.low.y <= a.high.y &&
           a.low.z <= b.high.z && b.low.z <= a.high.z;
}

// The bounding spheres and shape records of the active colliders, in list order (a gap keeps its
// slot): one visit per collider, while its node is at hand.
void GatherShapes(SystemLists& lists)
{
    const size_t count = lists.active.size();
    lists.spheres.resize(count);
    lists.records.resize(count);
    for (size_t i = 0; i < count; ++i)
    {
        if (ICollideable* collider = lists.active[i])
        {
            lists.spheres[i] = collider->GetBoundingSphere();
            ShapeRecord::Measure(collider, lists.records[i]);
        }
    }
}

// How far the squared length of a slab's normal may stray from 1 for the floor test below.
constexpr float kUnitNormalTolerance = 1.0e-4f;

// Whether the slab certainly misses the collider: its bounding sphere lies wholly above the top face,
// with a margin for rounding. For the shapes whose support points never leave their bounding sphere
// the narrow phase would then reject the pair outright (the closed form's first test for a sphere,
// the slab's face test for the others), without a search and without drawing a start direction, so
// skipping it changes nothing.
bool ClearOfSlab(ICollideable* collider, const BoundingSphere& sphere, const BinaryCollider& slab)
{
    if (collider->IsSweeping())
        return false;
    const ColliderShape shape = collider->GetShape();
    if (shape != ColliderShape::Sphere && shape != ColliderShape::Box && shape != ColliderShape::Capsule)
        return false;
    constexpr float kRelativeMargin = 1.0e-5f;
    const XMFLOAT3& n = slab.GetNormal();
    const XMFLOAT3& c = sphere.centre;
    const float above = c.x * n.x + c.y * n.y + c.z * n.z - sphere.radius;
    const float margin = kRelativeMargin * (std::fabs(c.x) + std::fabs(c.y) + std::fabs(c.z) + sphere.radius +
                                            std::fabs(slab.GetHeight()));
    return above > slab.GetHeight() + margin;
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
    ++lists.listChanges;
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
    if (lists.pending.empty())
        return;
    lists.active.insert(lists.active.end(), lists.pending.begin(), lists.pending.end());
    lists.pending.clear();
    ++lists.listChanges;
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
    bool shapesCurrent = false;
    if (terrainCollider)
    {
        const BinaryCollider* slab = terrainCollider->GetShape() == ColliderShape::Plane && !lists.plainStep
                                         ? static_cast<BinaryCollider*>(terrainCollider)
                                         : nullptr;
        // The bounding-sphere test measures heights along the normal, so it needs a unit normal.
        if (slab)
        {
            const XMFLOAT3& n = slab->GetNormal();
            if (!(std::fabs(n.x * n.x + n.y * n.y + n.z * n.z - 1.0f) < kUnitNormalTolerance))
                slab = nullptr;
        }
        const bool hadGaps = lists.activeHasGaps;
        if (slab && !FoundPairsHold(lists))
            GatherShapes(lists);
        // The spheres and records hold until a response or a callback moves a node; after that each
        // collider is asked for its sphere afresh, and the broad phase measures every collider again.
        const uint64_t gathered = PlacementVersion::Current();
        for (size_t i = 0; i < lists.active.size(); ++i)
        {
            ICollideable* collider = lists.active[i];
            if (!collider)
                continue;
            if (slab &&
                ClearOfSlab(collider,
                            PlacementVersion::Current() == gathered ? lists.spheres[i] : collider->GetBoundingSphere(),
                            *slab))
                continue;
            Collide(collider, terrainCollider, info, -1);
        }
        shapesCurrent = slab && PlacementVersion::Current() == gathered && !hadGaps;
    }

    // A pair that the closed forms find apart as measured cannot touch: Collide would answer false
    // without a search, so it is skipped. Any other pair is handed to Collide as it stands.
    const std::vector<ColliderPair>& pairs = FindPairs(shapesCurrent);
    for (size_t i = 0; i < pairs.size(); ++i)
    {
        const ColliderPair pair = pairs[i];
        if (!pair.first || !pair.second || !lists.pairBoxesMeet[i])
            continue;
        if (lists.plainStep)
        {
            Collide(pair.first, pair.second, info, -1);
            continue;
        }
        const BroadPhaseBands::IndexPair places = lists.indexPairs[i];
        const ShapeRecord& first = MeasuredShape(lists, places.first, pair.first);
        const ShapeRecord& second = MeasuredShape(lists, places.second, pair.second);
        // The closed forms answer the same of the same records: while nothing has moved since the
        // broad phase measured them, a pair's answer is kept for the following steps.
        const bool asMeasured = PlacementVersion::Current() == lists.heldPlacement;
        bool apart = false;
        if (asMeasured && lists.pairApart[i] != kNotAsked)
        {
            apart = lists.pairApart[i] == kApart;
        }
        else
        {
            apart = ApartInClosedForm(first, second);
            if (asMeasured)
                lists.pairApart[i] = apart ? kApart : kMeeting;
        }
        if (apart || !IntersectMeasured(pair.first, first, pair.second, second, info))
            continue;
        Answer(pair.first, pair.second, info, -1);
    }

    if (outermost)
    {
        lists.stepping = false;
        if (lists.activeHasGaps)
            CloseActiveGaps(lists);
        ContactCache::RemoveStale(MyTime::Instance()->GetElapsedTime());
    }
}

void CollisionSystem::UsePlainStep(bool plain)
{
    Lists().plainStep = plain;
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
    return FindPairs(false);
}

const std::vector<ColliderPair>& CollisionSystem::FindPairs(bool shapesCurrent)
{
    SystemLists& lists = Lists();
    if (FoundPairsHold(lists))
        return lists.pairs;
    if (lists.activeHasGaps)
    {
        CloseActiveGaps(lists);
        shapesCurrent = false;
    }

    // Every sphere is asked for once per step; the sort and the pair search work on the copies.
    if (!shapesCurrent)
        GatherShapes(lists);
    SortByMinX(lists.active, lists.spheres, lists.records);
    const size_t count = lists.active.size();
    // The records are current.
    lists.recordVersion.assign(count, PlacementVersion::Current());
    lists.boxes.resize(count);
    lists.boxReady.assign(count, 0);

    // Of the colliders whose x ranges overlap, only pairs whose bounding spheres overlap are kept, so
    // the pair count follows the real neighbourhood and not the slab's width.
    if (lists.plainStep)
        BroadPhaseBands::SweepPairs(lists.spheres, lists.indexPairs);
    else
        lists.bands.FindPairs(lists.spheres, lists.indexPairs);
    lists.pairs.clear();
    lists.pairBoxesMeet.clear();
    for (const BroadPhaseBands::IndexPair& pair : lists.indexPairs)
    {
        lists.pairs.emplace_back(lists.active[pair.first], lists.active[pair.second]);
        lists.pairBoxesMeet.push_back(BoxesMeet(BoxAt(lists, pair.first), BoxAt(lists, pair.second)) ? 1 : 0);
    }
    lists.pairApart.assign(lists.pairs.size(), kNotAsked);
    lists.pairsHeld = !lists.plainStep;
    lists.heldPlacement = PlacementVersion::Current();
    lists.heldListChanges = lists.listChanges;
    return lists.pairs;
}

bool CollisionSystem::Collide(ICollideable* a, ICollideable* b, CollisionInfo& info, int depth)
{
    if (!Intersect(a, b, info))
        return false;
    Answer(a, b, info, depth);
    return true;
}

void CollisionSystem::Answer(ICollideable* a, ICollideable* b, CollisionInfo& info, int depth)
{
    Resolve(a, b, info);
    const bool answerA = a->NotifyCollision(b, info);
    info.Mirror();
    const bool answerB = b->NotifyCollision(a, info);

    if (!answerA && !answerB)
        return;
    if (!a->HasChildren() && !b->HasChildren())
        return;
    if (depth == 0)
        return;

    const bool descendA = a->HasChildren() && answerA;
    const bool descendB = b->HasChildren() && answerB;
    if (!descendA && !descendB)
        return;

    // Copies: a callback may change the children while the loop runs.
    const std::vector<ICollideable*> listA = descendA ? a->GetChildren() : std::vector<ICollideable*>{a};
    const std::vector<ICollideable*> listB = descendB ? b->GetChildren() : std::vector<ICollideable*>{b};
    for (ICollideable* first : listA)
        for (ICollideable* second : listB)
            Collide(first, second, info, depth - 1);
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
