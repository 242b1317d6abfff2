#pragma once
// The base of every collider. A collider is at once a scene node, hung under its owner's node so
// that it follows the owner (its local scale is the size of its shape), and a component of the
// owner. Top-level colliders are registered with the collision system; a compound collider's
// children are only tested after the compound itself was hit. The strategy decides how the
// collision system answers a contact.
#include "physics/CollisionInfo.h"
#include "scene/Component.h"
#include "scene/Transformation.h"
#include <cstdint>
#include <functional>
#include <vector>

class GameObject;
class Geometry;
class Renderable;
class RigidBody;

// Collision-resolving strategies (values of ICollideable::strategy).
enum CollisionResolvingStrategy : int
{
    CR_None = 0,         // contacts are reported but never resolved
    CR_Static = 1,       // immovable; the default
    CR_Separation = 2,   // the owner is pushed out of contacts
    CR_Rigidbody = 3,    // the collider's rigid body answers contacts with impulses
};

// The kind of shape behind a collider, so that the narrow phase can take a closed-form test where
// one exists; Other always goes through the support functions.
enum class ColliderShape
{
    Other,
    Sphere,
    Box,
    Capsule,
    Plane,
};

struct BoundingSphere
{
    DirectX::XMFLOAT3 centre{0.0f, 0.0f, 0.0f};
    float radius = 0.0f;
};

class ICollideable : public Transformation, public Component<GameObject>
{
public:
    // Hangs the collider under the owner's node; registers it with the collision system when asked.
    ICollideable(ComponentOwner<GameObject>* owner, bool registerCollider);
    // Hangs the collider under the owner's node and makes it a child of the compound collider.
    ICollideable(ComponentOwner<GameObject>* owner, ICollideable* parentCollider);
    // Destroys the appearance, unbinds the appearance key, leaves the owner's node, the collision
    // system's lists, the contact cache, its compound parent and its rigid body; its children stay
    // where they are, without parent and unregistered.
    ~ICollideable() override;

    // Whether collider appearances are shown: read when an appearance is built and by
    // RefreshAppearance (the appearance key). False unless a debugging session sets it.
    static bool ShowColliderAppearances;

    // The world bounding sphere.
    virtual BoundingSphere GetBoundingSphere() = 0;
    // The world point of the shape farthest along the unit direction.
    virtual DirectX::XMFLOAT3 Support(const DirectX::XMFLOAT3& direction) = 0;
    // Diagonal inertia of the shape in its own axes for the mass.
    virtual DirectX::XMFLOAT3 ComputeInertia(float mass) = 0;

    void Update() override {}
    // With the sweep flag: previous position = current, current = the node's world position.
    void FixedUpdate() override;

    // Tells the owner (whose answer is returned: true asks for this collider's children to be
    // tested too), then every listener (whose answers are ignored).
    bool NotifyCollision(ICollideable* other, const CollisionInfo& info);
    // Appends a listener unless it is the owner or already listed.
    void AddListener(ComponentOwner<GameObject>* object);
    // True for the owner and every listed object.
    bool IsListener(const ComponentOwner<GameObject>* object) const;

    // Asks for CR_Rigidbody; without a rigid body the strategy becomes CR_Separation (logged).
    void SetCollisionResolvingStrategy();
    int GetStrategy() const { return strategy; }

    RigidBody* GetRigidBody() const { return rigidBody; }
    void SetRigidBody(RigidBody* body) { rigidBody = body; }
    bool HasRigidBody() const { return rigidBody != nullptr; }

    // Compound colliders. A child is never registered; making it top-level registers it again.
    using Transformation::AddChild;
    using Transformation::RemoveChild;
    using Transformation::SetParent;
    void AddChild(ICollideable* collider);
    void SetParent(ICollideable* parentCollider);
    void RemoveChild(ICollideable* collider);
    void LeaveParent();
    void MakeTopLevel();
    void Unregister();
    bool HasChildren() const { return !colliderChildren.empty(); }
    const std::vector<ICollideable*>& GetChildren() const { return colliderChildren; }
    ICollideable* GetParent() const { return colliderParent; }
    bool IsRegistered() const { return registered; }

    // Stores ShowColliderAppearances into the appearance's visible flag (when there is one).
    void RefreshAppearance();
    // The debug appearance: a red wireframe under the collider's node, so it takes the collider's
    // placement and scale; null for shapes that build none. Destroyed with the collider.
    Renderable* GetAppearance() const { return appearance; }

    ColliderShape GetShape() const { return shape; }

    // Flips swept-motion mode; both recorded positions become the present world position.
    void ToggleSweep();
    bool IsSweeping() const { return sweep; }
    const DirectX::XMFLOAT3& GetCurrentPosition() const { return currentPosition; }
    const DirectX::XMFLOAT3& GetPreviousPosition() const { return previousPosition; }

    // The owner's node, which pushes and rigid bodies move; null when the owner is not a node.
    Transformation* GetOwnerNode() const { return ownerNode; }

    // The collision-resolving strategy; game code writes it directly for strategies other than
    // CR_Rigidbody.
    int strategy = CR_Static;

protected:
    // Replaces the appearance by a new renderable of the geometry with the shared material
    // "ColliderAppereance" (a copy of "WhiteBaseMaterial" coloured red), drawn in wireframe by
    // "DefaultRenderPass" with the container "GOBuf", visible as ShowColliderAppearances says.
    void BuildAppearance(Geometry* geometry);

    // Set by the shape constructors.
    ColliderShape shape = ColliderShape::Other;

    // Sweep displacement of the node since the previous fixed step (zero without the sweep flag):
    // present world position minus the previous recorded position.
    DirectX::XMVECTOR SweepFromNode();
    // The recorded displacement: current recorded position minus the previous one.
    DirectX::XMVECTOR SweepRecorded() const;

private:
    friend class CollisionSystem;
    friend class RigidBody;

    void AttachToOwner(ComponentOwner<GameObject>* owner);
    void BindAppearanceKey();

    // The handle of the appearance key's callback in the input manager, and the key's code.
    std::function<void()>* keyBinding = nullptr;
    int32_t keyCode = 0;
    Renderable* appearance = nullptr;

    bool sweep = false;
    DirectX::XMFLOAT3 currentPosition{0.0f, 0.0f, 0.0f};
    DirectX::XMFLOAT3 previousPosition{0.0f, 0.0f, 0.0f};
    std::vector<ComponentOwner<GameObject>*> listeners;
    ICollideable* colliderParent = nullptr;
    std::vector<ICollideable*> colliderChildren;
    bool registered = false;
    RigidBody* rigidBody = nullptr;

    Transformation* ownerNode = nullptr;
    // True while the collider sits in one of the collision system's lists.
    bool listedInSystem = false;
};
