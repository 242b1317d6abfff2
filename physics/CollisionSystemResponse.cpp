// Response of the collision system: static colliders stay put, separation colliders are pushed out
// of what they touch, rigid bodies receive impulses from a small sequential-impulse solver working
// on the pair's persistent contact points.
#include "physics/CollisionSystem.h"

#include "core/MyTime.h"
#include "physics/ContactCache.h"
#include "physics/ICollideable.h"
#include "physics/RigidBody.h"
#include "physics/VectorShorthand.h"

#include <algorithm>
#include <cmath>

using namespace DirectX;
using namespace VectorShorthand;

namespace
{
// Each pushed collider moves 1.1 times the depth, so it ends a tenth of the depth clear of the
// contact: a depth of 0.2 gives a move of 0.22.
constexpr float kPushOutFactor = 1.1f;
// Each of the two colliders moves 0.55 times the depth in opposite directions, so together they
// part by 1.1 times the depth, as a single push-out would.
constexpr float kPushApartFactor = 0.55f;
// Smallest separating move, world units. A push of 1.1 x a tiny depth is below the precision of a
// float position a few units from the origin (about 1e-6 at 10, 6e-5 at 1000), so the position
// would not change and the pair would stay in contact, answered and notified, step after step.
constexpr float kMinimumPushMetres = 0.0001f;
constexpr float kSlop = 0.01f;                // penetration left uncorrected, world units
constexpr float kPositionCorrection = 0.1f;   // share of the penetration corrected per step
// Passes of the impulse loop over all contact points; a manifold with one point gets a single
// pass.
constexpr int kSolverPasses = 4;
constexpr float kStaticFrictionShare = 0.1f;   // of the friction coefficient
constexpr float kMinimumStep = 0.000001f;      // seconds

// The fixed step of the simulation, used both as dt for the position bias and in the friction
// share.
float FixedStep()
{
    return MyTime::Instance()->fixedDeltaTime;
}

float Bias(float depth, float dt)
{
    if (dt <= kMinimumStep)
        return 0.0f;
    return kPositionCorrection * std::max(depth - kSlop, 0.0f) / dt;
}

// Shifts the collider's owner node in world space; a collider without an owner node is left where
// it is.
void MoveOwner(ICollideable* collider, FXMVECTOR offset)
{
    Transformation* node = collider->GetOwnerNode();
    if (!node)
        return;
    const XMFLOAT3 position = node->GetWorldPosition();
    node->SetWorldPosition(XMVectorAdd(Load(position), offset));
}

// Per-contact solver state: r1 and r2 are the offsets of the contact from each body's position, k
// is the denominator of the normal impulse (inverse masses plus angular terms along the normal),
// and accumulated is the clamped sum of normal impulses so far.
struct SolverPoint
{
    XMVECTOR r1;
    XMVECTOR r2;
    float k;
    float depth;
    float accumulated;
};
}   // namespace

// Chooses the response from both colliders' strategies in this order, so a and b are not
// interchangeable. Either side being CR_None means no response, and pairs not listed, such as two
// static colliders, do nothing. Any pair with a rigid body is first stored in ContactCache,
// because the solvers read their points from the cached manifold.
void CollisionSystem::Resolve(ICollideable* a, ICollideable* b, const CollisionInfo& info)
{
    const int sa = a->strategy;
    const int sb = b->strategy;
    if (sa == CR_None || sb == CR_None)
        return;

    switch (sa)
    {
    // a moves along the normal and b against it, in PushOut here and below as in PushApart.
    case CR_Static:
        if (sb == CR_Separation)
        {
            PushOut(b, info, -1.0f);
        }
        else if (sb == CR_Rigidbody)
        {
            ContactCache::AddContact(a, b, info);
            // a is static here, so b is the body to solve.
            SolveOne(a, b, false);
        }
        break;
    case CR_Separation:
        if (sb == CR_Static)
        {
            PushOut(a, info, 1.0f);
        }
        else if (sb == CR_Separation)
        {
            PushApart(a, b, info);
        }
        else if (sb == CR_Rigidbody)
        {
            ContactCache::AddContact(a, b, info);
            SolveOne(a, b, false);
        }
        break;
    case CR_Rigidbody:
        if (sb == CR_Static || sb == CR_Separation)
        {
            ContactCache::AddContact(a, b, info);
            // a is the body here; the other side is treated as immovable.
            SolveOne(a, b, true);
        }
        else if (sb == CR_Rigidbody)
        {
            ContactCache::AddContact(a, b, info);
            SolveTwo(a, b);
        }
        break;
    default:
        break;
    }
}

// The move is 1.1 times the depth but never less than kMinimumPushMetres: depth 0.2 moves 0.22,
// depth 0.000001 moves 0.0001.
void CollisionSystem::PushOut(ICollideable* collider, const CollisionInfo& info, float sign)
{
    const float distance = std::max(kPushOutFactor * info.depth, kMinimumPushMetres);
    MoveOwner(collider, XMVectorScale(Load(info.normal), sign * distance));
}

void CollisionSystem::PushApart(ICollideable* a, ICollideable* b, const CollisionInfo& info)
{
    // Half the minimum each, so a tiny depth still separates the pair by kMinimumPushMetres in
    // all.
    const float distance = std::max(kPushApartFactor * info.depth, 0.5f * kMinimumPushMetres);
    const XMVECTOR e = XMVectorScale(Load(info.normal), distance);
    MoveOwner(a, e);
    MoveOwner(b, XMVectorNegate(e));
}

// The response comes before the notifications. a is told with info as it stands; info is then
// mirrored for b and stays mirrored when this returns.
void CollisionSystem::ResolveAndNotify(ICollideable* a, ICollideable* b, CollisionInfo& info, bool& answerA,
                                       bool& answerB)
{
    Resolve(a, b, info);
    answerA = a->NotifyCollision(b, info);
    info.Mirror();
    answerB = b->NotifyCollision(a, info);
}

// The manifold's first collider decides which side is the body: if it is b instead of a, aIsBody
// is inverted.
void CollisionSystem::SolveOne(ICollideable* a, ICollideable* b, bool aIsBody)
{
    ContactManifold* manifold = ContactCache::Find(a, b);
    if (!manifold)
        return;
    // The manifold may hold the pair the other way round.
    const bool firstIsBody = manifold->firstCollider == a ? aIsBody : !aIsBody;
    SolveBody(*manifold, firstIsBody);
}

// One-sided solve: only the body's velocity and angular momentum change. A frozen body, one
// without an owner node or an empty manifold returns untouched.
void CollisionSystem::SolveBody(ContactManifold& manifold, bool firstIsBody)
{
    ICollideable* own = firstIsBody ? manifold.firstCollider : manifold.secondCollider;
    RigidBody* body = own ? own->GetRigidBody() : nullptr;
    if (!body || body->IsFrozen() || !body->GetOwnerNode() || manifold.pointCount == 0)
        return;

    const float dt = FixedStep();
    // +1 when the body is the manifold's first collider, which also picks worldPointA rather than
    // worldPointB as its contact point below.
    const float s = firstIsBody ? 1.0f : -1.0f;
    // Applied to the accumulated impulse after the passes, so restitution 0 applies it once and
    // restitution 0.5 applies 1.5 times it.
    const float e = 1.0f + body->GetRestitution();
    const float mu = body->GetFriction();
    const float inverseMass = body->GetInverseMass();
    const float mass = body->GetMass();
    // Normal and tangents now point away from the other collider, towards the body.
    const XMVECTOR n = XMVectorScale(Load(manifold.normal), s);
    const XMVECTOR t1 = XMVectorScale(Load(manifold.tangent1), s);
    const XMVECTOR t2 = XMVectorScale(Load(manifold.tangent2), s);

    XMVECTOR v = Load(body->velocity);
    const XMFLOAT4& momentum = body->angularMomentum;
    XMVECTOR w = body->ApplyInverseWorldInertia(XMVectorSet(momentum.x, momentum.y, momentum.z, 0.0f));

    const XMFLOAT3 ownerPosition = body->GetOwnerNode()->GetWorldPosition();
    SolverPoint points[ContactManifold::kMaxPoints];
    const int count = manifold.pointCount;
    for (int i = 0; i < count; ++i)
    {
        const ContactPoint& contact = manifold.points[i];
        const XMVECTOR p = Load(firstIsBody ? contact.worldPointA : contact.worldPointB);
        const XMVECTOR r = XMVectorSubtract(p, Load(ownerPosition));
        const XMVECTOR angular = XMVector3Cross(body->ApplyInverseWorldInertia(XMVector3Cross(r, n)), r);
        // With the contact at the body's position r is zero and k is just the inverse mass: a mass
        // of 2 gives k = 0.5.
        points[i] = SolverPoint{r, XMVectorZero(), inverseMass + Dot(angular, n), contact.depth, 0.0f};
    }

    // One point needs one pass: applying -vn / k brings its normal velocity to zero, so further
    // passes would add nothing.
    const int passes = count == 1 ? 1 : kSolverPasses;
    for (int pass = 0; pass < passes; ++pass)
    {
        for (int i = 0; i < count; ++i)
        {
            SolverPoint& point = points[i];
            // Points with negative depth get no impulse, here and when impulses are applied.
            if (point.depth < 0.0f)
                continue;
            const float vn = Dot(XMVectorAdd(v, XMVector3Cross(w, point.r1)), n);
            // Clamping the running total at zero lets the total push but never pull, while a later
            // pass may still reduce it. Example: vn = -3 and k = 0.5 give a first lambda of 6.
            const float lambda = std::max(point.accumulated - vn / point.k, 0.0f);
            const float delta = lambda - point.accumulated;
            point.accumulated = lambda;
            const XMVECTOR impulse = XMVectorScale(n, delta);
            v = XMVectorAdd(v, XMVectorScale(impulse, inverseMass));
            w = XMVectorAdd(w, body->ApplyInverseWorldInertia(XMVector3Cross(point.r1, impulse)));
        }
    }

    // The passes above only settle the accumulated impulses on working copies; the applied change
    // starts again from the stored velocity and momentum, and the angular part goes into momentum
    // as r x j.
    XMVECTOR velocity = Load(body->velocity);
    XMVECTOR angularMomentum = XMVectorSet(momentum.x, momentum.y, momentum.z, 0.0f);
    for (int i = 0; i < count; ++i)
    {
        const SolverPoint& point = points[i];
        if (point.depth < 0.0f)
            continue;
        // Example: accumulated 6, e 1.2, bias 0.2 and k 0.5 give a magnitude of 7.2 + 0.4 = 7.6
        // along n.
        const XMVECTOR j = XMVectorScale(n, e * point.accumulated + Bias(point.depth, dt) / point.k);
        velocity = XMVectorAdd(velocity, XMVectorScale(j, inverseMass));
        angularMomentum = XMVectorAdd(angularMomentum, XMVector3Cross(point.r1, j));
    }

    // Friction works on the solved velocity: slow sliding stops at once, faster sliding loses a share
    // that grows with the number of contact points.
    XMVECTOR friction = XMVectorZero();
    for (const XMVECTOR& t : {t1, t2})
    {
        const float pt = Dot(t, v) * mass;
        // Example: mu 0.5 sets the threshold at 0.05; a mass of 2 sliding at 1 gives pt 2, and
        // four points with dt 0.02 give 4 * 0.02 * 0.5 * 2 = 0.08, removing 0.04 of speed after
        // the inverse mass.
        const float scale = std::fabs(pt) > kStaticFrictionShare * mu ? static_cast<float>(count) * dt * mu * pt : pt;
        friction = XMVectorAdd(friction, XMVectorScale(t, scale));
    }
    velocity = XMVectorSubtract(velocity, XMVectorScale(friction, inverseMass));

    body->velocity = Store(velocity);
    body->angularMomentum = StoreMomentum(angularMomentum);
}

void CollisionSystem::SolveTwo(ICollideable* a, ICollideable* b)
{
    ContactManifold* manifold = ContactCache::Find(a, b);
    if (!manifold || manifold->pointCount == 0)
        return;
    RigidBody* body1 = manifold->firstCollider->GetRigidBody();
    RigidBody* body2 = manifold->secondCollider->GetRigidBody();
    const bool still1 = !body1 || body1->IsFrozen();
    const bool still2 = !body2 || body2->IsFrozen();
    // Against a body that does not move, the other one is solved alone, whichever way round the
    // manifold stores the pair.
    if (still1 && still2)
        return;
    if (still1)
    {
        SolveBody(*manifold, false);
        return;
    }
    if (still2)
    {
        SolveBody(*manifold, true);
        return;
    }
    if (!body1->GetOwnerNode() || !body2->GetOwnerNode())
        return;

    const float dt = FixedStep();
    // Restitution and friction are the averages of both bodies; unlike SolveBody, e goes into each
    // pass.
    const float e = 1.0f + (body1->GetRestitution() + body2->GetRestitution()) * 0.5f;
    const float mu = (body1->GetFriction() + body2->GetFriction()) * 0.5f;
    // Friction below works on the pair's relative tangential velocity times this total mass.
    const float totalMass = body1->GetMass() + body2->GetMass();
    const float inverseMass1 = body1->GetInverseMass();
    const float inverseMass2 = body2->GetInverseMass();
    const XMVECTOR n = Load(manifold->normal);
    const XMVECTOR t1 = Load(manifold->tangent1);
    const XMVECTOR t2 = Load(manifold->tangent2);

    const XMFLOAT4& momentum1 = body1->angularMomentum;
    const XMFLOAT4& momentum2 = body2->angularMomentum;
    XMVECTOR u1 = Load(body1->velocity);
    XMVECTOR u2 = Load(body2->velocity);
    XMVECTOR w1 = body1->ApplyInverseWorldInertia(XMVectorSet(momentum1.x, momentum1.y, momentum1.z, 0.0f));
    XMVECTOR w2 = body2->ApplyInverseWorldInertia(XMVectorSet(momentum2.x, momentum2.y, momentum2.z, 0.0f));

    const XMFLOAT3 position1 = body1->GetOwnerNode()->GetWorldPosition();
    const XMFLOAT3 position2 = body2->GetOwnerNode()->GetWorldPosition();
    SolverPoint points[ContactManifold::kMaxPoints];
    const int count = manifold->pointCount;
    for (int i = 0; i < count; ++i)
    {
        const ContactPoint& contact = manifold->points[i];
        const XMVECTOR r1 = XMVectorSubtract(Load(contact.worldPointA), Load(position1));
        const XMVECTOR r2 = XMVectorSubtract(Load(contact.worldPointB), Load(position2));
        const XMVECTOR angular1 = XMVector3Cross(body1->ApplyInverseWorldInertia(XMVector3Cross(r1, n)), r1);
        const XMVECTOR angular2 = XMVector3Cross(body2->ApplyInverseWorldInertia(XMVector3Cross(r2, n)), r2);
        // Both bodies' inverse masses and angular terms add up: two unit masses touching at their
        // positions give k = 2.
        const float k = inverseMass1 + inverseMass2 + Dot(XMVectorAdd(angular1, angular2), n);
        points[i] = SolverPoint{r1, r2, k, contact.depth, 0.0f};
    }

    const int passes = count == 1 ? 1 : kSolverPasses;
    for (int pass = 0; pass < passes; ++pass)
    {
        for (int i = 0; i < count; ++i)
        {
            SolverPoint& point = points[i];
            if (point.depth < 0.0f)
                continue;
            // Velocity of body1's contact point relative to body2's; each impulse is added to
            // body1 and taken from body2.
            const XMVECTOR relative = XMVectorSubtract(XMVectorAdd(u1, XMVector3Cross(w1, point.r1)),
                                                       XMVectorAdd(u2, XMVector3Cross(w2, point.r2)));
            const float vn = Dot(relative, n);
            // Example: vn = -2, e = 1.5 and k = 2 give a first lambda of 1.5.
            const float lambda = std::max(point.accumulated - e * vn / point.k, 0.0f);
            const float delta = lambda - point.accumulated;
            point.accumulated = lambda;
            const XMVECTOR impulse = XMVectorScale(n, delta);
            u1 = XMVectorAdd(u1, XMVectorScale(impulse, inverseMass1));
            u2 = XMVectorSubtract(u2, XMVectorScale(impulse, inverseMass2));
            w1 = XMVectorAdd(w1, body1->ApplyInverseWorldInertia(XMVector3Cross(point.r1, impulse)));
            w2 = XMVectorSubtract(w2, body2->ApplyInverseWorldInertia(XMVector3Cross(point.r2, impulse)));
        }
    }

    XMVECTOR velocity1 = Load(body1->velocity);
    XMVECTOR velocity2 = Load(body2->velocity);
    XMVECTOR angularMomentum1 = XMVectorSet(momentum1.x, momentum1.y, momentum1.z, 0.0f);
    XMVECTOR angularMomentum2 = XMVectorSet(momentum2.x, momentum2.y, momentum2.z, 0.0f);
    for (int i = 0; i < count; ++i)
    {
        const SolverPoint& point = points[i];
        if (point.depth < 0.0f)
            continue;
        // The restitution is already inside the accumulated impulse here.
        const XMVECTOR j = XMVectorScale(n, point.accumulated + Bias(point.depth, dt) / point.k);
        velocity1 = XMVectorAdd(velocity1, XMVectorScale(j, inverseMass1));
        angularMomentum1 = XMVectorAdd(angularMomentum1, XMVector3Cross(point.r1, j));
        velocity2 = XMVectorSubtract(velocity2, XMVectorScale(j, inverseMass2));
        angularMomentum2 = XMVectorSubtract(angularMomentum2, XMVector3Cross(point.r2, j));
    }

    const XMVECTOR relative = XMVectorSubtract(u1, u2);
    XMVECTOR friction = XMVectorZero();
    for (const XMVECTOR& t : {t1, t2})
    {
        const float pt = Dot(t, relative) * totalMass;
        const float scale = std::fabs(pt) > kStaticFrictionShare * mu ? static_cast<float>(count) * dt * mu * pt : pt;
        friction = XMVectorAdd(friction, XMVectorScale(t, scale));
    }
    // The friction impulse acts in opposite directions on the two bodies, each scaled by its own
    // inverse mass.
    velocity1 = XMVectorSubtract(velocity1, XMVectorScale(friction, inverseMass1));
    velocity2 = XMVectorAdd(velocity2, XMVectorScale(friction, inverseMass2));

    body1->velocity = Store(velocity1);
    body1->angularMomentum = StoreMomentum(angularMomentum1);
    body2->velocity = Store(velocity2);
    body2->angularMomentum = StoreMomentum(angularMomentum2);
}
