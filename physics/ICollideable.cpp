/*
 * Implements the collider base. Construction hangs the collider under its owner's scene node,
 * binds the appearance key and, when asked, registers it. The destructor undoes each step and also
 * removes the collider from the contact cache and its rigid body. Compound membership and
 * registration exclude each other: AddChild unregisters a child, and MakeTopLevel registers a
 * collider and detaches it from its parent. Collisions go first to the owner, whose answer is
 * returned, then to listeners, while the sweep flag records world positions each fixed step.
 */
#include "physics/ICollideable.h"

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/Debug.h"
#include "core/InputManager.h"
#include "graphics/BufferContainerManager.h"
#include "graphics/Material.h"
#include "graphics/MaterialManager.h"
#include "physics/CollisionSystem.h"
#include "physics/ContactCache.h"
#include "physics/RigidBody.h"
#include "scene/PlacementVersion.h"
#include "scene/Renderable.h"

#include <algorithm>

using namespace DirectX;

bool ICollideable::ShowColliderAppearances = false;

namespace
{
constexpr int32_t kDefaultShowHideKey = 20;   // K

// The input manager of the running application; null once it is gone (teardown).
InputManager* CurrentInputManager()
{
    // Checked first, so destructors running after the application is gone do not ask it for its
    // input manager.
    if (!Application::Instance())
        return nullptr;
    return Application::GetInputManager();
}

// The one material of every collider appearance: the white base material's textures, samplers,
// colour and shading copied into "ColliderAppereance" each time an appearance is built.
Material* AppearanceMaterial()
{
    MaterialManager* materials = MaterialManager::Instance();
    const Material* source = materials->Get(L"WhiteBaseMaterial");
    Material* clone = materials->Get(L"ColliderAppereance");
    // The two lookups are compared by address; when both names give the same material, nothing is
    // copied.
    if (clone != source)
    {
        for (uint32_t stage : {Material::VertexStage, Material::HullStage, Material::DomainStage,
                               Material::GeometryStage, Material::PixelStage})
        {
            clone->SetTextures(stage, source->GetTextures(stage));
            clone->SetSamplers(stage, source->GetSamplers(stage));
        }
        clone->SetColor(source->GetColor());
        const XMFLOAT3 shading = source->GetShadingParameters();
        clone->SetShadingParameters(shading.x, shading.y, shading.z);
    }
    return clone;
}
}   // namespace

ICollideable::ICollideable(ComponentOwner<GameObject>* owner, bool registerCollider) : Component<GameObject>(owner)
{
    AttachToOwner(owner);
    if (registerCollider)
    {
        // A registered collider has no compound parent; LeaveParent keeps that rule, although a
        // fresh object has no parent yet.
        CollisionSystem::Register(this);
        registered = true;
        LeaveParent();
    }
}

ICollideable::ICollideable(ComponentOwner<GameObject>* owner, ICollideable* parentCollider)
    : Component<GameObject>(owner)
{
    AttachToOwner(owner);
    // With a null parent, the collider stays out of the collision system's lists until
    // MakeTopLevel or a compound takes it.
    if (parentCollider)
        parentCollider->AddChild(this);
}

void ICollideable::AttachToOwner(ComponentOwner<GameObject>* owner)
{
    // Owners are game objects, which are nodes; the cast finds the node part of the full object.
    ownerNode = dynamic_cast<Transformation*>(owner);
    if (owner && !ownerNode)
        Debug::LogError("ICollideable: the owner is not a scene node; the collider does not follow it", LogLevel::Warning);
    // The static_cast picks this object's Transformation base, which becomes a scene child so that
    // its world matrix follows the owner.
    if (ownerNode)
        ownerNode->AddChild(static_cast<Transformation*>(this));
    BindAppearanceKey();
}

void ICollideable::BindAppearanceKey()
{
    keyCode = Configuration::GetEnum<int32_t>("Collider.ShowHideKey", kDefaultShowHideKey);
    if (InputManager* input = CurrentInputManager())
        keyBinding = input->AddKeyDownCallback(keyCode, [this]() { RefreshAppearance(); });
}

void ICollideable::RefreshAppearance()
{
    // The key does not flip the static flag; it only reapplies the flag's current value.
    if (appearance)
        appearance->SetVisible(ShowColliderAppearances);
}

void ICollideable::BuildAppearance(Geometry* geometry)
{
    static const std::vector<std::wstring> kPassNames{L"DefaultRenderPass"};
    BufferContainer* container = BufferContainerManager::Instance()->Get(L"GOBuf");
    Material* material = AppearanceMaterial();
    if (appearance)
    {
        // Deleted by the frame worker at the end of the frame.
        appearance->Destroy();
        appearance = nullptr;
    }
    appearance = new Renderable(material, geometry, container, kPassNames);
    // The material is shared, so this red overwrites the copied colour for every collider
    // appearance.
    material->SetColor(1.0f, 0.0f, 0.0f, 1.0f);
    appearance->SetWireframe(true);
    appearance->SetVisible(ShowColliderAppearances);
    // Identity local values: the appearance sits exactly where the collider is, at its size.
    Transformation::AddChild(static_cast<Transformation*>(appearance));
}

ICollideable::~ICollideable()
{
    if (appearance)
    {
        appearance->Destroy();
        appearance = nullptr;
    }
    if (keyBinding)
    {
        if (InputManager* input = CurrentInputManager())
            input->RemoveKeyDownCallback(keyCode, keyBinding);
        keyBinding = nullptr;
    }
    if (ownerNode)
        ownerNode->RemoveChild(static_cast<Transformation*>(this));
    // Game code may register a collider directly, so the lists are cleaned whatever the flag says.
    CollisionSystem::Unregister(this);
    registered = false;
    // Manifolds are keyed by address, so dropping them here keeps a later collider at the same
    // address from inheriting this pair's points.
    ContactCache::ForgetCollider(this);
    // The body's back-pointer is cleared only when it still names this collider.
    if (rigidBody && rigidBody->collider == this)
        rigidBody->collider = nullptr;
    rigidBody = nullptr;
    LeaveParent();
    for (ICollideable* child : colliderChildren)
        child->colliderParent = nullptr;
    colliderChildren.clear();
    listeners.clear();
}

void ICollideable::FixedUpdate()
{
    if (!sweep)
        return;
    // The old value shifts before the new read, so the two positions span exactly one fixed step.
    previousPosition = currentPosition;
    currentPosition = GetWorldPosition();
    // The swept shape reaches from one recorded position to the other.
    PlacementVersion::Advance();
}

bool ICollideable::NotifyCollision(ICollideable* other, const CollisionInfo& info)
{
    ComponentOwner<GameObject>* owner = GetComponentOwner();
    const bool answer = owner ? owner->OnCollision(this, other, info) : false;
    // Listeners may add listeners from their callback; only those present now are told.
    const size_t count = listeners.size();
    // The size check also ends the loop if the list shrinks during a callback.
    for (size_t i = 0; i < count && i < listeners.size(); ++i)
        listeners[i]->OnCollision(this, other, info);
    return answer;
}

void ICollideable::AddListener(ComponentOwner<GameObject>* object)
{
    // The owner is told first in NotifyCollision, so listing it would notify it twice.
    if (!object || object == GetComponentOwner())
        return;
    if (std::find(listeners.begin(), listeners.end(), object) != listeners.end())
        return;
    listeners.push_back(object);
}

bool ICollideable::IsListener(const ComponentOwner<GameObject>* object) const
{
    if (object && object == GetComponentOwner())
        return true;
    return std::find(listeners.begin(), listeners.end(), object) != listeners.end();
}

void ICollideable::SetCollisionResolvingStrategy()
{
    if (rigidBody)
    {
        strategy = CR_Rigidbody;
        return;
    }
    strategy = CR_Separation;
    Debug::Log("SetCollisionResolvingStrategy of ICollideable called with strategy CR_Rigidbody, though no "
               "RigidBody was registered. Set the Strategy to CR_Separation instead.");
}

void ICollideable::AddChild(ICollideable* collider)
{
    // Null, self and an existing child are ignored.
    if (!collider || collider == this || collider->colliderParent == this)
        return;
    // A compound that contains this collider cannot become its child.
    for (ICollideable* walk = colliderParent; walk; walk = walk->colliderParent)
        if (walk == collider)
            return;
    // Leaving any other compound first keeps the collider under one parent only.
    collider->LeaveParent();
    collider->colliderParent = this;
    colliderChildren.push_back(collider);
    // A child is tested only through its compound, so it leaves the system's lists.
    if (collider->registered)
    {
        CollisionSystem::Unregister(collider);
        collider->registered = false;
    }
}

void ICollideable::SetParent(ICollideable* parentCollider)
{
    if (parentCollider)
        parentCollider->AddChild(this);
}

void ICollideable::RemoveChild(ICollideable* collider)
{
    for (size_t i = 0; i < colliderChildren.size(); ++i)
    {
        if (colliderChildren[i] != collider)
            continue;
        // Swap with the last and pop, so child order is not kept; an absent collider is ignored.
        colliderChildren[i] = colliderChildren.back();
        colliderChildren.pop_back();
        collider->colliderParent = nullptr;
        return;
    }
}

void ICollideable::LeaveParent()
{
    if (colliderParent)
        colliderParent->RemoveChild(this);
}

void ICollideable::MakeTopLevel()
{
    if (registered)
        return;
    CollisionSystem::Register(this);
    registered = true;
    LeaveParent();
}

void ICollideable::Unregister()
{
    if (!registered)
        return;
    CollisionSystem::Unregister(this);
    registered = false;
}

void ICollideable::ToggleSweep()
{
    sweep = !sweep;
    // Both positions are reset, so the first sweep after the flip is zero rather than a jump from
    // stale data.
    currentPosition = GetWorldPosition();
    previousPosition = currentPosition;
    PlacementVersion::Advance();
}

XMVECTOR ICollideable::SweepFromNode()
{
    if (!sweep)
        return XMVectorZero();
    // Unlike SweepRecorded, this reads the node's present position and so includes motion since
    // the last FixedUpdate.
    XMFLOAT3 present = GetWorldPosition();
    return XMVectorSubtract(XMLoadFloat3(&present), XMLoadFloat3(&previousPosition));
}

XMVECTOR ICollideable::SweepRecorded() const
{
    if (!sweep)
        return XMVectorZero();
    return XMVectorSubtract(XMLoadFloat3(&currentPosition), XMLoadFloat3(&previousPosition));
}
