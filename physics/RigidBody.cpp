/*
 * Moves the owner node each fixed step from force and torque gathered since the last step, keeping
 * velocity and angular momentum as state. FixedUpdate damps, integrates position and then
 * rotation, rebuilds the world-axis inverse inertia from the new rotation, and clears the per-step
 * sums, so anything added counts once. Pseudo impulses move the body in that step but are taken
 * back out of the stored velocity and momentum. A frozen body gets no acceleration and reports
 * infinite mass. Every body adds to one momentum sum shared by the file.
 */
#include "physics/RigidBody.h"

#include "core/Debug.h"
#include "core/MathHelpers.h"
#include "core/MyTime.h"
#include "physics/ICollideable.h"
#include "physics/VectorShorthand.h"
#include "scene/Transformation.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

using namespace DirectX;
using namespace VectorShorthand;

namespace
{
// Shared by every body: each FixedUpdate adds to it, and only WatchSceneMomentum resets it.
XMFLOAT3 sceneMomentum(0.0f, 0.0f, 0.0f);

inline XMVECTOR Load3(const XMFLOAT4& v)
{
    return XMVectorSet(v.x, v.y, v.z, 0.0f);
}

float Reciprocal(float x)
{
    return 1.0f / x;
}

Transformation* NodeOf(ComponentOwner<GameObject>* owner)
{
    // Owners are game objects, which are nodes; the cast finds the node part of the full object.
    Transformation* node = dynamic_cast<Transformation*>(owner);
    // A null owner yields null without a log; either way, a null node makes both integrations
    // return at once.
    if (owner && !node)
        Debug::LogError("RigidBody: the owner is not a scene node; the body cannot move it", LogLevel::Warning);
    return node;
}
}   // namespace

RigidBody::RigidBody(ComponentOwner<GameObject>* owner, ICollideable* collider, float mass)
    : Component<GameObject>(owner), mass(mass), inverseMass(Reciprocal(mass)), collider(collider),
      ownerNode(NodeOf(owner))
{
    XMStoreFloat4x4(&inverseWorldInertia, XMMatrixSet(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
    if (collider)
    {
        // Without a collider, the inertia keeps its default of (1, 1, 1).
        inertia = collider->ComputeInertia(mass);
        collider->SetRigidBody(this);
    }
    // The inverses must exist before UpdateWorldInertia reads them on the next line.
    inverseInertia = XMFLOAT3(Reciprocal(inertia.x), Reciprocal(inertia.y), Reciprocal(inertia.z));
    UpdateWorldInertia();
}

RigidBody::RigidBody(ComponentOwner<GameObject>* owner, const XMFLOAT3& inertia, float mass)
    : Component<GameObject>(owner), mass(mass), inverseMass(Reciprocal(mass)), inertia(inertia),
      inverseInertia(Reciprocal(inertia.x), Reciprocal(inertia.y), Reciprocal(inertia.z)), ownerNode(NodeOf(owner))
{
    // This stays zero until the first FixedUpdate, so GetAngularVelocity reads zero until then.
    XMStoreFloat4x4(&inverseWorldInertia, XMMatrixSet(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
}

RigidBody::~RigidBody()
{
    // The collider would otherwise keep a pointer to a deleted body.
    if (collider && collider->rigidBody == this)
        collider->rigidBody = nullptr;
}

void RigidBody::FixedUpdate()
{
    const float dt = MyTime::Instance()->fixedDeltaTime;
    // Damping comes first so integration uses the damped velocity; the world inertia is rebuilt
    // after the rotation changes, so the next step reads it for the new orientation; the sums are
    // cleared only after both integrations have consumed them.
    ApplyDamping(dt);
    IntegrateLinear(dt);
    IntegrateAngular(dt);
    UpdateWorldInertia();
    ClearStepAccumulators();
    AddToSceneMomentum();
}

float RigidBody::PowerCache::Of(float newBase, float newExponent)
{
    // Comparing bits lets a NaN key match itself, which == never does, and keeps 0 and -0 apart.
    if (!valid || std::memcmp(&base, &newBase, sizeof(float)) != 0 ||
        std::memcmp(&exponent, &newExponent, sizeof(float)) != 0)
    {
        base = newBase;
        exponent = newExponent;
        power = std::pow(newBase, newExponent);
        valid = true;
    }
    return power;
}

void RigidBody::ApplyDamping(float dt)
{
    // The fraction kept per second is raised to dt: damping 0.2 with dt 0.02 keeps 0.8^0.02 ≈
    // 0.99555 per step, or 0.8 over 50 steps; damping 1 zeroes motion for any dt above 0.
    const float linear = linearDampingPower.Of(1.0f - linearDamping, dt);
    const float angular = angularDampingPower.Of(1.0f - angularDamping, dt);
    velocity = XMFLOAT3(velocity.x * linear, velocity.y * linear, velocity.z * linear);
    angularMomentum = XMFLOAT4(angularMomentum.x * angular, angularMomentum.y * angular, angularMomentum.z * angular,
                               angularMomentum.w * angular);
}

void RigidBody::IntegrateLinear(float dt)
{
    if (!ownerNode)
        return;
    // Gravity is added after the division, so it does not depend on mass; freezing zeroes
    // acceleration only, so a frozen body still coasts at its velocity.
    XMVECTOR a = XMVectorScale(XMVectorAdd(Load(force), Load(constantForce)), inverseMass);
    if (gravity)
        a = XMVectorSetY(a, XMVectorGetY(a) + kGravity);
    if (frozen)
        a = XMVectorZero();

    const XMFLOAT3 start = ownerNode->GetWorldPosition();
    XMVECTOR p = Load(start);
    // The pseudo velocity moves the body this step and is subtracted back out before the velocity
    // is stored.
    const XMVECTOR v = XMVectorAdd(Load(velocity), Load(pseudoVelocity));

    // Fourth-order Runge-Kutta with the acceleration held over the step.
    const XMVECTOR halfStep = XMVectorAdd(v, XMVectorScale(a, dt * 0.5f));
    const XMVECTOR fullStep = XMVectorAdd(v, XMVectorScale(a, dt));
    const XMVECTOR slope = XMVectorAdd(XMVectorAdd(v, XMVectorScale(halfStep, 2.0f)),
                                       XMVectorAdd(XMVectorScale(halfStep, 2.0f), fullStep));
    // With a held constant, the weighted slope is v + a dt / 2, so p gains v dt + a dt^2 / 2; from
    // rest under gravity with dt 0.02, that is about -0.000653 in y.
    p = XMVectorAdd(p, XMVectorScale(slope, dt / 6.0f));
    const XMVECTOR newVelocity = XMVectorAdd(v, XMVectorScale(a, dt));
    // A non-finite result leaves both position and velocity as they were.
    if (!IsFinite(p) || !IsFinite(newVelocity))
        return;

    ownerNode->SetWorldPosition(p);
    velocity = Store(XMVectorSubtract(newVelocity, Load(pseudoVelocity)));
}

void RigidBody::IntegrateAngular(float dt)
{
    if (!ownerNode)
        return;
    // Freezing zeroes the torque, but existing angular momentum can still turn the body.
    XMVECTOR tau = XMVectorAdd(Load3(torque), Load3(constantTorque));
    if (frozen)
        tau = XMVectorZero();

    const XMVECTOR q = XMLoadFloat4(&ownerNode->GetWorldRotation());
    const XMVECTOR L = XMVectorAdd(Load3(angularMomentum), Load3(pseudoAngularMomentum));
    const XMMATRIX W = XMLoadFloat4x4(&inverseWorldInertia);

    // dq = 0.5 (omega, 0) q with omega = W L; in the library's order the Hamilton product a b is
    // XMQuaternionMultiply(b, a).
    auto derivative = [&W](FXMVECTOR stateQ, FXMVECTOR stateL)
    {
        // Stage states of the form q + k dt are not unit, so each is normalised before the
        // product.
        const XMVECTOR unit = XMQuaternionNormalize(stateQ);
        XMVECTOR omega = XMVector3TransformNormal(stateL, W);
        omega = XMVectorSetW(omega, 0.0f);
        return XMVectorScale(XMQuaternionMultiply(unit, omega), 0.5f);
    };

    const XMVECTOR k1 = derivative(q, L);
    // Momentum grows linearly under held torque, so the stages sample it at 0, dt / 2, dt / 2 and
    // dt.
    const XMVECTOR k2 =
        derivative(XMVectorAdd(q, XMVectorScale(k1, dt * 0.5f)), XMVectorAdd(L, XMVectorScale(tau, dt * 0.5f)));
    const XMVECTOR k3 =
        derivative(XMVectorAdd(q, XMVectorScale(k2, dt * 0.5f)), XMVectorAdd(L, XMVectorScale(tau, dt * 0.5f)));
    const XMVECTOR k4 = derivative(XMVectorAdd(q, XMVectorScale(k3, dt)), XMVectorAdd(L, XMVectorScale(tau, dt)));
    const XMVECTOR sum =
        XMVectorAdd(XMVectorAdd(k1, XMVectorScale(k2, 2.0f)), XMVectorAdd(XMVectorScale(k3, 2.0f), k4));
    const XMVECTOR newQ = XMQuaternionNormalize(XMVectorAdd(q, XMVectorScale(sum, dt / 6.0f)));
    const XMVECTOR newL = XMVectorAdd(L, XMVectorScale(tau, dt));

    // A degenerate rotation (zero or not finite) would spread through every matrix below the owner.
    if (!IsFinite(newQ) || !IsFinite(newL) || XMVectorGetX(XMVector4LengthSq(newQ)) == 0.0f)
        return;
    ownerNode->SetWorldRotation(newQ);
    // As with velocity, the pseudo part counts for this step only.
    angularMomentum = StoreMomentum(XMVectorSubtract(newL, Load3(pseudoAngularMomentum)));
}

void RigidBody::UpdateWorldInertia()
{
    if (frozen || !ownerNode)
    {
        // A zero matrix gives zero angular velocity, both in integration and in
        // ApplyInverseWorldInertia, so a frozen body stops turning from the next step on.
        XMStoreFloat4x4(&inverseWorldInertia, XMMatrixSet(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
        return;
    }
    // Row vectors: a body-axis vector b is b * R in world axes, so a world vector x is x * R^T in
    // body axes; the inverse inertia in world axes is R^T D R (the column form R D R^T).
    const XMMATRIX R = XMMatrixRotationQuaternion(XMLoadFloat4(&ownerNode->GetWorldRotation()));
    const XMMATRIX D = XMMatrixScaling(inverseInertia.x, inverseInertia.y, inverseInertia.z);
    XMMATRIX world = XMMatrixMultiply(XMMatrixMultiply(XMMatrixTranspose(R), D), R);
    // The scaling and rotation matrices each hold 1 at the lower right, which the product keeps;
    // zeroing the fourth row and column leaves only the 3 x 3 block for readers of
    // GetInverseWorldInertia.
    world.r[0].v[3] = 0.0f;
    world.r[1].v[3] = 0.0f;
    world.r[2].v[3] = 0.0f;
    world.r[3] = XMVectorZero();
    XMStoreFloat4x4(&inverseWorldInertia, world);
}

XMVECTOR RigidBody::ApplyInverseWorldInertia(FXMVECTOR v) const
{
    // The matrix is symmetric, so the row-vector product equals W v.
    return XMVectorSetW(XMVector3TransformNormal(v, XMLoadFloat4x4(&inverseWorldInertia)), 0.0f);
}

void RigidBody::AddToSceneMomentum()
{
    // Linear momentum m v and angular momentum go into the same sum; only its length is shown.
    sceneMomentum.x += mass * velocity.x + angularMomentum.x;
    sceneMomentum.y += mass * velocity.y + angularMomentum.y;
    sceneMomentum.z += mass * velocity.z + angularMomentum.z;
}

void RigidBody::WatchSceneMomentum()
{
    const float length = XMVectorGetX(XMVector3Length(Load(sceneMomentum)));
    Debug::SetWatch("RigidbodySceneMomentum", "Rigidbody scene momentum: " + std::to_string(length));
    // The sum is reset after reading, so each watch value covers the steps since the previous
    // call.
    sceneMomentum = XMFLOAT3(0.0f, 0.0f, 0.0f);
}

XMFLOAT3 RigidBody::GetSceneMomentum()
{
    return sceneMomentum;
}

void RigidBody::AddForceAtPoint(const XMFLOAT3& f, const XMFLOAT3& offset)
{
    // A frozen body drops the force here; AddForce alone would still add it, though integration
    // then zeroes the acceleration.
    if (frozen)
        return;
    AddForce(f, offset);
}

void RigidBody::AddForce(const XMFLOAT3& f, const XMFLOAT3& offset)
{
    force = XMFLOAT3(force.x + f.x, force.y + f.y, force.z + f.z);
    // Torque is r x F: r = (1, 0, 0) and F = (0, 1, 0) add (0, 0, 1).
    const XMVECTOR t = XMVectorAdd(Load3(torque), XMVector3Cross(Load(offset), Load(f)));
    torque = StoreMomentum(t);
}

void RigidBody::AddPerpendicularTorque(const XMFLOAT3& offset, float magnitude, float angle)
{
    const XMVECTOR r = Load(offset);
    const XMVECTOR axis = XMVector3Normalize(r);
    XMVECTOR p = XMVector3Normalize(XMVector3Cross(XMVectorSet(0.0f, 1.0f, 0.0f, 0.0f), r));
    p = XMVector3TransformNormal(p, XMMatrixRotationNormal(axis, angle));
    const XMVECTOR f = XMVectorScale(p, magnitude);
    // The product is f x r: r = (1, 0, 0) and angle 0 give p = (0, 0, -1) and torque (0,
    // -magnitude, 0), perpendicular to r with size magnitude times |r|.
    torque = StoreMomentum(XMVectorAdd(Load3(torque), XMVector3Cross(f, r)));
}

void RigidBody::ApplyImpulse(const XMFLOAT3& impulse)
{
    if (frozen)
        return;
    // E.g. J = (2, 0, 0) on mass 4 adds 0.5 to the x velocity.
    velocity = Store(XMVectorAdd(Load(velocity), XMVectorScale(Load(impulse), inverseMass)));
}

void RigidBody::ApplyImpulseAtPoint(const XMFLOAT3& impulse, const XMFLOAT3& offset)
{
    if (frozen)
        return;
    velocity = Store(XMVectorAdd(Load(velocity), XMVectorScale(Load(impulse), inverseMass)));
    // The angular part goes into momentum; angular velocity then follows through the inverse world
    // inertia.
    angularMomentum = StoreMomentum(XMVectorAdd(Load3(angularMomentum), XMVector3Cross(Load(offset), Load(impulse))));
}

void RigidBody::ApplyPseudoImpulse(const XMFLOAT3& impulse)
{
    if (frozen)
        return;
    // IntegrateLinear uses this and removes it from the stored velocity, and ClearStepAccumulators
    // resets it, so it shifts the position without leaving speed.
    pseudoVelocity = Store(XMVectorAdd(Load(pseudoVelocity), XMVectorScale(Load(impulse), inverseMass)));
}

void RigidBody::ApplyPseudoImpulseAtPoint(const XMFLOAT3& impulse, const XMFLOAT3& offset)
{
    if (frozen)
        return;
    pseudoVelocity = Store(XMVectorAdd(Load(pseudoVelocity), XMVectorScale(Load(impulse), inverseMass)));
    pseudoAngularMomentum =
        StoreMomentum(XMVectorAdd(Load3(pseudoAngularMomentum), XMVector3Cross(Load(offset), Load(impulse))));
}

void RigidBody::Stop()
{
    // Forces, constant forces and pseudo values are left as they are.
    velocity = XMFLOAT3(0.0f, 0.0f, 0.0f);
    angularMomentum = XMFLOAT4(0.0f, 0.0f, 0.0f, 0.0f);
}

void RigidBody::ClearForces()
{
    // Unlike the per-step clear, this also drops the constant force and torque.
    force = XMFLOAT3(0.0f, 0.0f, 0.0f);
    constantForce = XMFLOAT3(0.0f, 0.0f, 0.0f);
    torque = XMFLOAT4(0.0f, 0.0f, 0.0f, 0.0f);
    constantTorque = XMFLOAT4(0.0f, 0.0f, 0.0f, 0.0f);
}

void RigidBody::ClearStepAccumulators()
{
    force = XMFLOAT3(0.0f, 0.0f, 0.0f);
    torque = XMFLOAT4(0.0f, 0.0f, 0.0f, 0.0f);
    pseudoVelocity = XMFLOAT3(0.0f, 0.0f, 0.0f);
    pseudoAngularMomentum = XMFLOAT4(0.0f, 0.0f, 0.0f, 0.0f);
}

XMFLOAT3 RigidBody::GetAngularVelocity() const
{
    // The angular velocity is omega = W L, read through the world inertia from its last update.
    return Store(ApplyInverseWorldInertia(Load3(angularMomentum)));
}

void RigidBody::SetLinearDamping(float x)
{
    // Values outside [0, 1] would make the base of the damping power negative or above 1.
    linearDamping = std::min(std::max(x, 0.0f), 1.0f);
}

void RigidBody::SetAngularDamping(float x)
{
    angularDamping = std::min(std::max(x, 0.0f), 1.0f);
}

void RigidBody::SetRestitution(float x)
{
    restitution = std::max(x, 0.0f);
}

void RigidBody::SetFriction(float x)
{
    friction = std::max(x, 0.0f);
}

float RigidBody::GetMass() const
{
    // The stored values stay, so unfreezing gives back the old mass.
    return frozen ? FLT_MAX : mass;
}

float RigidBody::GetInverseMass() const
{
    return frozen ? 0.0f : inverseMass;
}

XMFLOAT3 RigidBody::GetInertia() const
{
    return frozen ? XMFLOAT3(FLT_MAX, FLT_MAX, FLT_MAX) : inertia;
}

XMFLOAT3 RigidBody::GetInverseInertia() const
{
    return frozen ? XMFLOAT3(0.0f, 0.0f, 0.0f) : inverseInertia;
}
