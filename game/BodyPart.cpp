/*
 * Models one limb of an enemy as a game object hung from a joint that swings it about a pivot.
 * AttachTo builds the part in order: mesh, animated joint under the parent, animation, then rigid
 * body. Animation, pose reset, launch and destruction recurse through the child parts. BreakOff
 * turns an attached limb into a falling piece. It drops the animated joint, enables gravity, can
 * hang the part from its joint partner by a ball joint, and spills a blood particle burst that
 * follows the piece. OnCollision reacts to floor, projectile and sword contacts by breaking the
 * part off and notifying the owning enemy.
 */
#include "game/BodyPart.h"

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/Random.h"
#include "game/EnemyBase.h"
#include "game/GameSettings.h"
#include "graphics/Geometry.h"
#include "graphics/WavefrontGeometryManager.h"
#include "physics/ICollideable.h"
#include "physics/RigidBody.h"
#include "scene/AnimatedJoint.h"
#include "scene/AnimationManager.h"
#include "scene/BallJoint.h"
#include "scene/GameObjectManager.h"
#include "world/ParticleSystem.h"

using namespace DirectX;

namespace
{
// This mass is handed to the rigid body, so it sets how strongly Launch moves a part.
constexpr float kPartMass = 3.0f;
// Each axis of a sword hit's position is jittered by up to this much, so kills do not all launch alike.
constexpr float kSwordHitJitter = 0.25f;

// The blood burst of a broken-off part: a puff of red mist (or, with "Enemy.MagicalWonderlandBlood",
// of flowers) from the pivot, once for one second, falling with the limb.
constexpr uint32_t kBloodParticles = 100;
// The emitter node is scaled down to a hundredth, on every axis.
constexpr float kBloodEmitterScale = 0.01f;
constexpr float kBloodSeconds = 1.0f;
constexpr float kBloodGravity = 9.81f;
constexpr float kBloodSpread = 0.4f;
const XMFLOAT3 kBloodEmissionVelocity(0.5f, 0.0f, 0.0f);
constexpr float kRedBloodSize = 0.12f;
const XMFLOAT4 kRedBloodColor(0.6f, 0.1f, 0.1f, 0.5f);
constexpr float kFlowerBloodSize = 0.2f;
const XMFLOAT4 kFlowerBloodColor(0.7f, 0.7f, 0.7f, 0.8f);
constexpr float kFlowerSwirl = 3.0f;

// Yields null both for a missing collider and for an owner that is not a GameObject.
GameObject* OwnerObject(ICollideable* collider)
{
    return collider ? dynamic_cast<GameObject*>(collider->GetComponentOwner()) : nullptr;
}
}   // namespace

BodyPart::BodyPart(const std::wstring& name, EnemyBase* owner, const Transformation& pivot)
    : GameObject(Transformation(), owner ? owner->GetMaterial() : nullptr, nullptr, nullptr, {L"DefaultRenderPass"}),
      name(name), pivot(pivot), jointPartner(owner)
{
    // The strength is read per part, when it is built, with 12 used when the setting is absent.
    swordExplosionStrength = GameSettings::Number("Player.SwordExplosionStrength", 12.0f);
}

BodyPart::BodyPart(BodyPart* parentPart, const std::wstring& name, const Transformation& pivot)
    : GameObject(Transformation(), parentPart ? parentPart->GetMaterial() : nullptr, nullptr, nullptr,
                 {L"DefaultRenderPass"}),
      name(name), pivot(pivot), jointPartner(parentPart), parentPart(parentPart)
{
    swordExplosionStrength = GameSettings::Number("Player.SwordExplosionStrength", 12.0f);
}

AnimationSet GetBodyPartAnimation(const std::wstring& name)
{
    return AnimationManager::Instance()->GetAnimation(name);
}

BodyPart::~BodyPart()
{
    // The ball joint and the child list go first, before the components and geometry they may
    // refer to.
    delete ballJoint;
    ballJoint = nullptr;
    children.clear();
    // The components reach the node; they leave while the part is whole.
    ReleaseComponents();
    SetGeometry(nullptr);
    // Only geometry the part owns is deleted; mesh geometry from LoadMesh belongs to the geometry
    // manager and is only detached.
    delete ownGeometry;
}

void BodyPart::SetOwnGeometry(Geometry* geometry)
{
    // Replaces and deletes any earlier owned geometry, so at most one is owned at a time.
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
    // The enemy is found through the collider's parent collider; a top-level collider, as after
    // BreakOff, yields null.
    return dynamic_cast<EnemyBase*>(collider->GetParent()->GetComponentOwner());
}

void BodyPart::AttachTo(GameObject* parent)
{
    // The pivot becomes a child node of the part, so it moves with the part.
    AddChild(&pivot);
    AddTag(name);
    // The mesh offset is set before the joint is made, so the part is already placed when it is
    // reparented with its world placement kept.
    LoadMesh();
    CreateJoint(parent);
    LoadAnimation();
    // Comes last and does nothing unless a collider component is present by then.
    AddRigidBody();
}

void BodyPart::CreateJoint(GameObject* parent)
{
    // parent -> joint -> part, the joint at the pivot: turning the joint swings the part about it.
    joint = AddComponent<AnimatedJoint>(Transformation(pivot.GetWorldPosition()));
    if (parent)
        parent->AddChildKeepWorld(joint);
    joint->AddChildKeepWorld(this);
}

void BodyPart::LoadAnimation()
{
    if (joint)
        joint->AddAnimations(GetBodyPartAnimation(name));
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
    // A part without a rigid body is left as it is.
    if (RigidBody* body = GetRequiredComponent<RigidBody>())
        body->SetGravity(true);
}

void BodyPart::ApplyAnimation(int32_t id, float t)
{
    if (joint)
        joint->Apply(id, t);
    for (BodyPart* child : children)
        child->ApplyAnimation(id, t);
}

void BodyPart::ResetPose()
{
    if (joint)
        joint->ResetRotation();
    for (BodyPart* child : children)
        child->ResetPose();
}

void BodyPart::Launch(const XMFLOAT3& hitPosition, float strength)
{
    for (BodyPart* child : children)
        child->Launch(hitPosition, strength);
    RigidBody* body = GetRequiredComponent<RigidBody>();
    // Children are launched before this check, so a frozen or bodiless part still passes the push
    // down to its children.
    if (!body || body->IsFrozen())
        return;
    const XMFLOAT3 position = GetWorldPosition();
    XMVECTOR direction = XMVectorSubtract(XMLoadFloat3(&position), XMLoadFloat3(&hitPosition));
    // A zero vector cannot be normalised; it stays zero, so a hit at the part's own position adds
    // no velocity.
    if (XMVectorGetX(XMVector3LengthSq(direction)) > 0.0f)
        direction = XMVector3Normalize(direction);
    // The change is strength divided by mass: with inverse mass 1/3 and strength 12, the speed
    // grows by 4 away from the hit.
    const XMVECTOR change = XMVectorScale(direction, strength * body->GetInverseMass());
    XMStoreFloat3(&body->velocity, XMVectorAdd(XMLoadFloat3(&body->velocity), change));
}

void BodyPart::BreakOff(bool keepJoint)
{
    // The flag makes a repeat call, such as a second hit, do nothing, so blood is spilled once.
    if (brokenOff)
        return;
    brokenOff = true;

    // The collider becomes top-level, so GetAttachedEnemy returns null from now on.
    if (ICollideable* collider = GetCollider())
        collider->MakeTopLevel();
    // The animated joint is removed before the part is detached, so the part keeps its world
    // placement while falling.
    RemoveAnimationJoint();
    DetachFromParent();
    EnableGravity();
    if (keepJoint)
        CreateBallJoint();
    SpillBlood();

    // Children break with keepJoint true, so each hangs from its parent part by a ball joint and
    // the limb falls as a chain.
    for (BodyPart* child : children)
        child->BreakOff(true);
}

void BodyPart::RemoveAnimationJoint()
{
    // Deleting the joint node lets go of the part, which keeps its world placement.
    if (AnimatedJoint* animated = GetRequiredComponent<AnimatedJoint>())
        RemoveComponent(animated);
    joint = nullptr;
}

void BodyPart::CreateBallJoint()
{
    delete ballJoint;
    ballJoint = new BallJoint(this, jointPartner, pivot);
}

void BodyPart::SpillBlood()
{
    GameObjectManager* manager = Application::GetGameObjectManager();
    // Without an object manager, no blood is spilled.
    if (!manager)
        return;
    ParticleSystem* blood = manager->AddObject<ParticleSystem>(
        kBloodParticles, Transformation(pivot.GetWorldPosition(), XMFLOAT4(0.0f, 0.0f, 0.0f, 1.0f),
                                        XMFLOAT3(kBloodEmitterScale, kBloodEmitterScale, kBloodEmitterScale)));
    if (Configuration::GetBool("Enemy.MagicalWonderlandBlood", false))
    {
        blood->startSize = kFlowerBloodSize;
        blood->endSize = kFlowerBloodSize;
        blood->color = kFlowerBloodColor;
        blood->SetTexture("RainbowFlowerTex");
        blood->emitInVolume = true;
        blood->swirlStrength = kFlowerSwirl;
    }
    else
    {
        blood->startSize = kRedBloodSize;
        blood->endSize = kRedBloodSize;
        blood->color = kRedBloodColor;
        blood->SetTexture("BloodMistTex");
        // The mist keeps its colour to the end of each particle's life.
        blood->fadeOut = false;
    }
    blood->gravity = kBloodGravity;
    blood->SetDuration(kBloodSeconds);
    blood->SetUseNoise(true);
    // Restart is requested and looping is turned off, so the burst plays once for kBloodSeconds,
    // and the system removes itself when done.
    blood->RequestRestart();
    blood->DisableLooping();
    blood->emissionVelocity = kBloodEmissionVelocity;
    blood->SetSpread(kBloodSpread);
    blood->RemoveWhenFinished();
    // The blood follows the falling limb.
    AddChildKeepWorld(blood);
}

ParticleSystem* BodyPart::GetBlood() const
{
    // Returns the first particle-system child, which is the blood added by SpillBlood if there is
    // one.
    for (Transformation* node : GetChildNodes())
        if (ParticleSystem* system = dynamic_cast<ParticleSystem*>(node))
            return system;
    return nullptr;
}

bool BodyPart::OnCollision(ICollideable* ownCollider, ICollideable* otherCollider, const CollisionInfo& info)
{
    GameObject* other = OwnerObject(otherCollider);
    if (!other)
        return false;
    if (other->HasTag(L"floor"))
    {
        // A ragdoll piece that touches the floor comes loose from its chain.
        delete ballJoint;
        ballJoint = nullptr;
    }
    else if (other->HasTag(L"playerprojectile"))
    {
        if (EnemyBase* enemy = GetAttachedEnemy())
            enemy->HitBodyPart(std::wstring(name), GetWorldPosition());
        BreakOff(false);
    }
    else if (other->HasTag(L"playersword"))
    {
        EnemyBase* enemy = GetAttachedEnemy();
        // A dead enemy is not killed again, but the part still breaks off.
        if (enemy && !enemy->IsDead())
        {
            const XMFLOAT3 p = GetWorldPosition();
            // Each axis moves by up to kSwordHitJitter either way, so Launch pushes the pieces of
            // each kill in slightly different directions.
            const XMFLOAT3 hit(p.x + kSwordHitJitter * Random::NextSignedFloat("General"),
                               p.y + kSwordHitJitter * Random::NextSignedFloat("General"),
                               p.z + kSwordHitJitter * Random::NextSignedFloat("General"));
            enemy->Kill(hit, swordExplosionStrength);
        }
        BreakOff(false);
    }
    // Every path returns false.
    return false;
}

void BodyPart::PreRender()
{
    GameObject::PreRender();
    // A broken ball joint is no longer updated.
    if (ballJoint && !ballJoint->IsBroken())
        ballJoint->Update();
}

void BodyPart::Destroy()
{
    // The guard stops a second Destroy from repeating the cascade through children and effects.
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
