#pragma once
// The component that moves its owner physically: mass, inertia, velocity and angular momentum,
// force and torque accumulators, and an integration of the owner's world position and rotation at
// every fixed step. Bound to one collider, whose shape gives the inertia and whose strategy
// CR_Rigidbody routes contacts to the impulse solver.
#include "platform/math/XMath.h"
#include "scene/Component.h"

class GameObject;
class ICollideable;
class Transformation;

class RigidBody : public Component<GameObject>
{
    // pow(base, dt) for the last base and step it was asked for: damping and step rarely change, and
    // the power is the dearest part of a step. Keyed on the exact bits, so it answers as pow does.
    struct PowerCache
    {
        float Of(float base, float exponent);

        float base = 0.0f;
        float exponent = 0.0f;
        float power = 1.0f;
        bool valid = false;
    };

public:
    // Gravity acceleration along y while the gravity flag is set, world units per second squared.
    static constexpr float kGravity = -3.266f;

    // Inertia from the collider's shape; the body registers itself with the collider.
    RigidBody(ComponentOwner<GameObject>* owner, ICollideable* collider, float mass);
    // A body without collider with a given diagonal inertia.
    RigidBody(ComponentOwner<GameObject>* owner, const DirectX::XMFLOAT3& inertia, float mass);
    // Leaves its collider (which then has no rigid body).
    ~RigidBody() override;

    // Damping, linear and angular integration over the fixed step, world inertia, then the step's
    // accumulators are cleared.
    void FixedUpdate() override;

    // Unless frozen: force += F, torque += cross(r, F).
    void AddForceAtPoint(const DirectX::XMFLOAT3& force, const DirectX::XMFLOAT3& offset);
    // force += F, torque += cross(r, F).
    void AddForce(const DirectX::XMFLOAT3& force, const DirectX::XMFLOAT3& offset);
    // A spin about r: the direction cross(up, r) turned by angle about r, times magnitude, as force.
    void AddPerpendicularTorque(const DirectX::XMFLOAT3& offset, float magnitude, float angle);
    // Unless frozen: velocity += J / mass (and angular momentum += cross(r, J)).
    void ApplyImpulse(const DirectX::XMFLOAT3& impulse);
    void ApplyImpulseAtPoint(const DirectX::XMFLOAT3& impulse, const DirectX::XMFLOAT3& offset);
    // Unless frozen: a velocity (angular momentum) added for the next integration only.
    void ApplyPseudoImpulse(const DirectX::XMFLOAT3& impulse);
    void ApplyPseudoImpulseAtPoint(const DirectX::XMFLOAT3& impulse, const DirectX::XMFLOAT3& offset);
    void Stop();
    void ClearForces();
    void ClearStepAccumulators();

    void SetVelocity(const DirectX::XMFLOAT3& v) { velocity = v; }
    const DirectX::XMFLOAT3& GetVelocity() const { return velocity; }
    // Inverse world inertia applied to the angular momentum.
    DirectX::XMFLOAT3 GetAngularVelocity() const;
    const DirectX::XMFLOAT4& GetAngularMomentum() const { return angularMomentum; }
    void SetConstantForce(const DirectX::XMFLOAT3& f) { constantForce = f; }
    void SetConstantTorque(const DirectX::XMFLOAT3& t) { constantTorque = DirectX::XMFLOAT4(t.x, t.y, t.z, 0.0f); }

    void SetGravity(bool on) { gravity = on; }
    void SetFrozen(bool on) { frozen = on; }
    bool IsFrozen() const { return frozen; }
    // Clamped to [0, 1].
    void SetLinearDamping(float x);
    void SetAngularDamping(float x);
    // Clamped below at 0.
    void SetRestitution(float x);
    void SetFriction(float x);

    // A frozen body answers as infinitely heavy: float maximum for mass and inertia, 0 for inverses.
    float GetMass() const;
    float GetInverseMass() const;
    DirectX::XMFLOAT3 GetInertia() const;
    DirectX::XMFLOAT3 GetInverseInertia() const;
    // Symmetric 3 x 3 in the upper left of the matrix.
    DirectX::XMMATRIX GetInverseWorldInertia() const { return DirectX::XMLoadFloat4x4(&inverseWorldInertia); }
    DirectX::XMVECTOR ApplyInverseWorldInertia(DirectX::FXMVECTOR v) const;
    float GetRestitution() const { return restitution; }
    float GetFriction() const { return friction; }
    float GetLinearDamping() const { return linearDamping; }
    float GetAngularDamping() const { return angularDamping; }
    ICollideable* GetCollider() const { return collider; }
    Transformation* GetOwnerNode() const { return ownerNode; }

    // Writes the length of the momentum summed since the last call as the watch value
    // "RigidbodySceneMomentum", then starts the sum again.
    static void WatchSceneMomentum();
    static DirectX::XMFLOAT3 GetSceneMomentum();

    void ApplyDamping(float dt);
    void IntegrateLinear(float dt);
    void IntegrateAngular(float dt);
    void UpdateWorldInertia();
    void AddToSceneMomentum();

    // Game code switches gravity on and sets velocities by writing these directly.
    bool gravity = false;
    DirectX::XMFLOAT3 velocity{0.0f, 0.0f, 0.0f};

private:
    friend class CollisionSystem;
    friend class ICollideable;

    bool frozen = false;
    float mass = 1.0f;
    float inverseMass = 1.0f;
    float friction = 0.7f;
    float linearDamping = 0.2f;
    float angularDamping = 0.3f;
    float restitution = 0.3f;
    DirectX::XMFLOAT3 inertia{1.0f, 1.0f, 1.0f};
    DirectX::XMFLOAT3 inverseInertia{1.0f, 1.0f, 1.0f};
    DirectX::XMFLOAT4X4 inverseWorldInertia;
    DirectX::XMFLOAT3 force{0.0f, 0.0f, 0.0f};
    DirectX::XMFLOAT3 constantForce{0.0f, 0.0f, 0.0f};
    DirectX::XMFLOAT3 pseudoVelocity{0.0f, 0.0f, 0.0f};
    DirectX::XMFLOAT4 torque{0.0f, 0.0f, 0.0f, 0.0f};
    DirectX::XMFLOAT4 constantTorque{0.0f, 0.0f, 0.0f, 0.0f};
    DirectX::XMFLOAT4 angularMomentum{0.0f, 0.0f, 0.0f, 0.0f};
    DirectX::XMFLOAT4 pseudoAngularMomentum{0.0f, 0.0f, 0.0f, 0.0f};
    ICollideable* collider = nullptr;
    Transformation* ownerNode = nullptr;
    PowerCache linearDampingPower;
    PowerCache angularDampingPower;
};
