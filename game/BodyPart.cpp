#include "game/BodyPart.h"

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/Random.h"
#include "game/EnemyBase.h"
#include "graphics/Geometry.h"
#include "graphics/WavefrontGeometryManager.h"
#include "physics/ICollideable.h"
#include "physics/RigidBody.h"
#include "scene/GameObjectManager.h"

using namespace DirectX;

namespace
{
constexpr float kPartMass = 3.0f;
// Each axis of a sword hit's position is jittered by up to this much, so kills do not all launch alike.
constexpr float kSwordHitJitter = 0.25f;

GameObject* OwnerObject(ICollideable* collider)
{
    return collider ? dynamic_cast<GameObject*>(collider->GetComponentOwner()) : nullptr;
}
}   // namespace

BodyPart::BodyPart(const std::wstring& name, EnemyBase* owner, const Transformation& pivot)
    : GameObject(Transformation(), owner ? owner->GetMaterial() : nullptr, nullptr, nullptr, {L"DefaultRenderPass"}),
      name(name), pivot(pivot), jointPartner(owner)
{
    swordExplosionStrength = Configuration::GetFloat("Player.SwordExplosionStrength", 12.0f);
}

BodyPart::BodyPart(BodyPart* parentPart, const std::wstring& name, const Transformation& pivot)
    : GameObject(Transformation(), parentPart ? parentPart->GetMaterial() : nullptr, nullptr, nullptr,
                 {L"DefaultRenderPass"}),
      name(name), pivot(pivot), jointPartner(parentPart), parentPart(parentPart)
{
    swordExplosionStrength = Configuration::GetFloat("Player.SwordExplosionStrength", 12.0f);
}

BodyPart::~BodyPart()
{
    children.clear();
    // The components reach the node; they leave while the part is whole.
    ReleaseComponents();
    SetGeometry(nullptr);
    delete ownGeometry;
}

void BodyPart::SetOwnGeometry(Geometry* geometry)
{
    delete ownGeometry;
    ownGeometry = geometry;
    SetGeometry(geometry);
}

ICollideable* BodyPart::GetCollider() const
{
    return GetComponent<ICollideable>();
}

EnemyBase* BodyPart::GetAttachedEnemy() const
{
    ICollideable* collider = GetCollider();
    if (!collider || !collider->GetParent())
        return nullptr;
    return dynamic_cast<EnemyBase*>(collider->GetParent()->GetComponentOwner());
}

void BodyPart::AttachTo(GameObject* parent)
{
    AddChild(&pivot);
    AddTag(name);
    LoadMesh();
    if (parent)
        parent->AddChildKeepWorld(this);
    AddRigidBody();
}

void BodyPart::LoadMesh()
{
    const GeometryEntry entry = WavefrontGeometryManager::Instance()->GetGeometry(name);
    SetPosition(entry.offset);
    SetGeometry(entry.geometry);
    MarkMatricesDirty();
}

void BodyPart::AddRigidBody()
{
    ICollideable* collider = GetCollider();
    if (!collider)
        return;
    AddComponent<RigidBody>(collider, kPartMass);
    collider->SetCollisionResolvingStrategy();
}

void BodyPart::EnableGravity()
{
    if (RigidBody* body = GetRequiredComponent<RigidBody>())
        body->SetGravity(true);
}

void BodyPart::ApplyAnimation(int32_t id, float time)
{
    for (BodyPart* child : children)
        child->ApplyAnimation(id, time);
}

void BodyPart::ResetPose()
{
    for (BodyPart* child : children)
        child->ResetPose();
}

void BodyPart::Launch(const XMFLOAT3& hitPosition, float strength)
{
    for (BodyPart* child : children)
        child->Launch(hitPosition, strength);
    RigidBody* body = GetRequiredComponent<RigidBody>();
    if (!body || body->IsFrozen())
        return;
    const XMFLOAT3 position = GetWorldPosition();
    XMVECTOR direction = XMVectorSubtract(XMLoadFloat3(&position), XMLoadFloat3(&hitPosition));
    if (XMVectorGetX(XMVector3LengthSq(direction)) > 0.0f)
        direction = XMVector3Normalize(direction);
    const XMVECTOR change = XMVectorScale(direction, strength * body->GetInverseMass());
    XMStoreFloat3(&body->velocity, XMVectorAdd(XMLoadFloat3(&body->velocity), change));
}

void BodyPart::BreakOff(bool keepJoint)
{
    if (brokenOff)
        return;
    brokenOff = true;

    if (ICollideable* collider = GetCollider())
        collider->MakeTopLevel();
    DetachFromParent();
    EnableGravity();
    (void)keepJoint;
    SpillBlood();

    for (BodyPart* child : children)
        child->BreakOff(true);
}

void BodyPart::SpillBlood()
{
}

bool BodyPart::OnCollision(ICollideable* ownCollider, ICollideable* otherCollider, const CollisionInfo& info)
{
    GameObject* other = OwnerObject(otherCollider);
    if (!other)
        return false;
    if (other->HasTag(L"playerprojectile"))
    {
        if (EnemyBase* enemy = GetAttachedEnemy())
            enemy->HitBodyPart(std::wstring(name), GetWorldPosition());
        BreakOff(false);
    }
    else if (other->HasTag(L"playersword"))
    {
        EnemyBase* enemy = GetAttachedEnemy();
        if (enemy && !enemy->IsDead())
        {
            const XMFLOAT3 p = GetWorldPosition();
            const XMFLOAT3 hit(p.x + kSwordHitJitter * Random::NextSignedFloat("General"),
                               p.y + kSwordHitJitter * Random::NextSignedFloat("General"),
                               p.z + kSwordHitJitter * Random::NextSignedFloat("General"));
            enemy->Kill(hit, swordExplosionStrength);
        }
        BreakOff(false);
    }
    return false;
}

void BodyPart::PreRender()
{
    GameObject::PreRender();
}

void BodyPart::Destroy()
{
    if (IsDestroyed())
        return;
    GameObject::Destroy();
    // Blood hung under the part leaves with it instead of outliving it.
    const std::vector<Transformation*> nodes = GetChildNodes();
    for (Transformation* node : nodes)
        if (Renderable* effect = dynamic_cast<Renderable*>(node))
            effect->Destroy();
    for (BodyPart* child : children)
        child->Destroy();
}
