/*
 * Builds and runs the common enemy. The constructor gives each enemy a numbered material of its
 * own, an EnemyController over the two strategies, a capsule with a rigid body, a stick figure of
 * body parts whose colliders sit inside that capsule, a spawn effect and a looped walking sound.
 * Hits reach the enemy through HitBodyPart or Kill and end in Die, which breaks the figure apart.
 * Destroy tears down the parts and effects and lowers the live count. Animation calls go to the
 * root parts, which pass them on to their children.
 */
#include "game/EnemyBase.h"

#include "core/Application.h"
#include "core/BaseScene.h"
#include "core/Configuration.h"
#include "core/SoundManager.h"
#include "game/BodyPart.h"
#include "game/DoNothingAttacker.h"
#include "game/EnemyController.h"
#include "game/GameSettings.h"
#include "game/IEnemyAttacker.h"
#include "game/IEnemyMover.h"
#include "game/Minimap.h"
#include "graphics/BufferContainerManager.h"
#include "graphics/MaterialManager.h"
#include "graphics/SphereGeometry.h"
#include "graphics/TextureManager.h"
#include "physics/CapsuleCollider.h"
#include "physics/CollisionSystem.h"
#include "physics/OBBCollider.h"
#include "physics/RigidBody.h"
#include "physics/SphereCollider.h"
#include "scene/GameObjectManager.h"
#include "scene/ObjectRotator.h"
#include "world/ParticleSystem.h"

#include <cmath>

using namespace DirectX;

namespace
{
// Rises in the constructor and falls only through ReleaseLiveCount, whose counted flag lets each
// enemy lower it once.
int g_liveEnemies = 0;
// Never decreases, so a new material name cannot collide with one still held by a living enemy.
int g_enemyMaterialCounter = 0;

// The capsule is the compound that every body part's collider is added into.
constexpr float kEnemyCapsuleHeight = 0.7f;
constexpr float kEnemyCapsuleRadius = 0.5f;
constexpr float kEnemyMass = 10.0f;
// The enemy's origin stands one unit above the ground it was placed on.
constexpr float kSpawnHeight = 1.0f;
// Passed in order to SetShadingParameters.
const float kEnemyShading[3] = {0.8f, 0.3f, 25.0f};
// Used both as the head's sphere collider radius and as the head's scale.
constexpr float kHeadRadius = 0.14f;
constexpr uint32_t kHeadSubdivision = 3;

// The spawn effect: a dark red column rising from the ground with three black ones circling it,
// once round per second, for 2 s (then as long again fading out).
struct SpawnEmitter
{
    uint32_t maximumParticles;
    XMFLOAT3 position;
    XMFLOAT3 scale;
    XMFLOAT3 emissionVelocity;
    XMFLOAT4 color;
};
// Flat emitters, since their y scale is 0.01. The satellites inherit the centre's 0.35 horizontal
// scale, so their 0.9 offsets land about 0.315 units from its axis.
const SpawnEmitter kSpawnCentre{2000, {0.0f, -1.5f, 0.0f}, {0.35f, 0.01f, 0.35f}, {0.0f, 2.5f, 0.0f},
                                {0.4f, 0.0f, 0.0f, 1.0f}};
// Placed in the centre system's frame (its scale shrinks their offsets and sizes with it).
const SpawnEmitter kSpawnSatellites[3] = {
    {400, {0.9f, 0.0f, -0.45f}, {0.6f, 0.01f, 0.6f}, {0.0f, 2.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}},
    {400, {-0.9f, 0.0f, -0.45f}, {0.6f, 0.01f, 0.6f}, {0.0f, 2.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}},
    {400, {0.0f, 0.0f, 0.9f}, {0.6f, 0.01f, 0.6f}, {0.0f, 2.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}},
};
constexpr float kSpawnEffectSeconds = 2.0f;
// Becomes a spin of 2*pi radians per second about Y in the ObjectRotator.
constexpr float kSpawnEffectTurnsPerSecond = 1.0f;

// One emitter of the spawn effect, hung under parent with its local values kept.
ParticleSystem* AddSpawnEmitter(GameObjectManager& manager, Transformation& parent, const SpawnEmitter& emitter)
{
    // Created through the manager, then reparented under parent by AddChild, with position and
    // scale kept as local values.
    ParticleSystem* system = manager.AddObject<ParticleSystem>(
        emitter.maximumParticles, Transformation(emitter.position, emitter.scale));
    system->AddComponent<ObjectRotator>(0.0f, kSpawnEffectTurnsPerSecond * XM_2PI, 0.0f)->SetMode(0);
    system->SetDuration(kSpawnEffectSeconds);
    system->emissionVelocity = emitter.emissionVelocity;
    system->color = emitter.color;
    system->RequestRestart();
    system->DisableLooping();
    system->AttachParticles();
    // The system removes itself after playing, which is why GetSpawnEffect can later return null.
    system->RemoveWhenFinished();
    parent.AddChild(system);
    return system;
}

// Destroys every renderable hung under the node (effects), the whole subtree of each.
void DestroyRenderableChildren(Transformation& node)
{
    // Taken by copy, because destroying a child may detach it from node while the loop runs.
    const std::vector<Transformation*> children = node.GetChildNodes();
    for (Transformation* child : children)
        if (Renderable* effect = dynamic_cast<Renderable*>(child))
        {
            // Depth first, so the satellites go before their centre. Renderables under a
            // non-renderable child are not reached.
            DestroyRenderableChildren(*child);
            effect->Destroy();
        }
}

const wchar_t* const kTorsoLower = L"TorsoLower";
const wchar_t* const kTorsoUpper = L"TorsoUpper";

bool IsFatalPart(const std::wstring& name)
{
    // Every non-arm part of the figure counts: both torso halves, the head and all four leg parts.
    return name == L"TorsoUpper" || name == L"TorsoLower" || name == L"Head" || name == L"LegUpperRight" ||
           name == L"LegUpperLeft" || name == L"LegLowerRight" || name == L"LegLowerLeft";
}

bool IsArm(const std::wstring& name)
{
    return name == L"ArmUpperLeft" || name == L"ArmUpperRight" || name == L"ArmLowerLeft" || name == L"ArmLowerRight";
}

Transformation Pivot(float y)
{
    return Transformation(XMFLOAT3(0.0f, y, 0.0f));
}

std::wstring EnemyMaterialName(int number)
{
    return L"EnemyMat" + std::to_wstring(number);
}

// A lit material of its own per enemy, numbered from 0 for the whole process.
Material* CreateEnemyMaterial()
{
    // The first enemy of the process gets "EnemyMat0".
    const std::wstring name = EnemyMaterialName(g_enemyMaterialCounter++);
    // The white texture is tinted per enemy by SetMaterialColor in the constructor.
    return BaseScene::AddPhongMaterial(name, TextureManager::Instance()->Get(L"defaultWhite.dds"));
}

void PlayHitSound(const XMFLOAT3& position)
{
    // Played at the hit position with zero velocity.
    SoundManager::Instance()->PlaySound3D(Configuration::GetString("Sounds.EnemyHit", ""), position,
                                          XMFLOAT3(0.0f, 0.0f, 0.0f));
}
}   // namespace

EnemyBase::EnemyBase(IEnemyAttacker* attacker, IEnemyMover* mover, const XMFLOAT4& color)
    : GameObject(Transformation(), CreateEnemyMaterial(), nullptr, BufferContainerManager::Instance()->Get(L"GOBuf"),
                 {L"DefaultRenderPass"}),
      attacker(attacker), mover(mover)
{
    // The name is rebuilt from counter - 1, which holds only while no other enemy material is made
    // between the base initialiser and this line.
    ownMaterial = GetMaterial();
    ownMaterialName = EnemyMaterialName(g_enemyMaterialCounter - 1);

    // The controller holds the strategies but is a component, so the destructor releases it before
    // deleting them.
    AddComponent<EnemyController>(this, mover, attacker);
    SetMaterialColor(color);
    AddTag(L"enemy");

    AddAnimation(kWalkAnimation, kWalkCycleSeconds);
    SetPosition(0.0f, kSpawnHeight, 0.0f);

    capsule = AddComponent<CapsuleCollider>(kEnemyCapsuleHeight, kEnemyCapsuleRadius);
    AddComponent<RigidBody>(capsule, kEnemyMass);
    capsule->strategy = CR_None;

    // Must follow the capsule's creation, since each part's collider is added into it.
    BuildSkeleton(capsule);

    instantRespawnChance = GameSettings::Number("Enemy.InstantRespawnChance", 1.0f);
    ++g_liveEnemies;
    // Marks that this enemy is counted, which keeps ReleaseLiveCount to a single decrement.
    counted = true;

    ownMaterial->SetShadingParameters(kEnemyShading[0], kEnemyShading[1], kEnemyShading[2]);
    CreateSpawnEffect();

    // The handle is kept so that SetState can pause the loop, Update can move it and the
    // destructor can stop it.
    walkingSound = SoundManager::Instance()->PlayLooped(Configuration::GetString("Sounds.Walking", "Sounds.Walking"));
}

EnemyBase::~EnemyBase()
{
    SoundManager::Instance()->StopLooped(walkingSound);
    ReleaseLiveCount();
    // The components (the controller among them) reach back to the strategies: they go first.
    ReleaseComponents();
    delete mover;
    delete attacker;
    mover = nullptr;
    attacker = nullptr;
    // The body parts that drew with this material were flagged with the enemy and are deleted in
    // the same frame-end pass; nothing draws in between.
    MaterialManager::Instance()->Remove(ownMaterialName);
    // The material is removed from the manager by name before it is freed.
    delete ownMaterial;
}

void EnemyBase::ReleaseLiveCount()
{
    if (!counted)
        return;
    counted = false;
    --g_liveEnemies;
}

int EnemyBase::GetLiveCount()
{
    return g_liveEnemies;
}

void EnemyBase::BuildSkeleton(CapsuleCollider* compound)
{
    GameObjectManager* manager = Application::GetGameObjectManager();
    // Without a manager no parts are made, and Kill, Die, Destroy and the animation calls find no
    // root parts.
    if (!manager)
        return;

    // Root parts hang directly under the enemy, all with the same box collider, and are the only
    // parts listed in rootBodyParts.
    auto makeRoot = [&](const wchar_t* name, float pivotY) {
        BodyPart* part = manager->AddObject<BodyPart>(name, this, Pivot(pivotY));
        part->AddComponent<OBBCollider>(compound, XMFLOAT3(0.06f, 0.13f, 0.035f));
        part->AttachTo(this);
        rootBodyParts.push_back(part);
        return part;
    };
    // Child parts are not listed. The caller must pass them to the parent's AddChild, or
    // launching, breaking off and animating never reach them.
    auto makeChild = [&](BodyPart* parent, const wchar_t* name, float pivotY, const XMFLOAT3& halfExtents) {
        BodyPart* part = manager->AddObject<BodyPart>(parent, name, Pivot(pivotY));
        part->AddComponent<OBBCollider>(compound, halfExtents);
        part->AttachTo(parent);
        return part;
    };

    BodyPart* torsoLower = makeRoot(kTorsoLower, 0.14f);
    BodyPart* torsoUpper = makeRoot(kTorsoUpper, -0.14f);

    // The head is built by hand because it takes a sphere collider and a geometry of its own.
    BodyPart* head = manager->AddObject<BodyPart>(torsoUpper, L"Head", Pivot(-0.08f));
    head->AddComponent<SphereCollider>(compound, kHeadRadius);
    head->AttachTo(torsoUpper);
    head->SetOwnGeometry(new SphereGeometry(kHeadSubdivision));
    // The scale and both dirty flags make the transform pick up the new size.
    head->SetScale(kHeadRadius);
    head->MarkMatricesDirty();
    head->MarkWorldScaleDirty();

    const XMFLOAT3 arm(0.05f, 0.18f, 0.05f);
    BodyPart* armUpperLeft = makeChild(torsoUpper, L"ArmUpperLeft", 0.19f, arm);
    BodyPart* armUpperRight = makeChild(torsoUpper, L"ArmUpperRight", 0.19f, arm);
    // Fills the BodyPart child list, which AttachTo does not do; Launch, BreakOff, ResetPose and
    // ApplyAnimation recurse through this list.
    torsoUpper->AddChild(head);
    torsoUpper->AddChild(armUpperLeft);
    torsoUpper->AddChild(armUpperRight);

    BodyPart* armLowerLeft = makeChild(armUpperLeft, L"ArmLowerLeft", 0.19f, arm);
    BodyPart* armLowerRight = makeChild(armUpperRight, L"ArmLowerRight", 0.19f, arm);
    armUpperLeft->AddChild(armLowerLeft);
    armUpperRight->AddChild(armLowerRight);

    const XMFLOAT3 upperLeg(0.06f, 0.2f, 0.06f);
    BodyPart* legUpperLeft = makeChild(torsoLower, L"LegUpperLeft", 0.21f, upperLeg);
    BodyPart* legUpperRight = makeChild(torsoLower, L"LegUpperRight", 0.21f, upperLeg);
    torsoLower->AddChild(legUpperLeft);
    torsoLower->AddChild(legUpperRight);

    const XMFLOAT3 lowerLeg(0.06f, 0.275f, 0.06f);
    BodyPart* legLowerLeft = makeChild(legUpperLeft, L"LegLowerLeft", 0.285f, lowerLeg);
    BodyPart* legLowerRight = makeChild(legUpperRight, L"LegLowerRight", 0.285f, lowerLeg);
    legUpperLeft->AddChild(legLowerLeft);
    legUpperRight->AddChild(legLowerRight);
}

void EnemyBase::CreateSpawnEffect()
{
    GameObjectManager* manager = Application::GetGameObjectManager();
    if (!manager)
        return;
    ParticleSystem* centre = AddSpawnEmitter(*manager, *this, kSpawnCentre);
    // The satellites hang under the centre, so they move and spin with it.
    for (const SpawnEmitter& satellite : kSpawnSatellites)
        AddSpawnEmitter(*manager, *centre, satellite);
}

ParticleSystem* EnemyBase::GetSpawnEffect() const
{
    // Returns the first ParticleSystem among the enemy's direct children.
    for (Transformation* child : GetChildNodes())
        if (ParticleSystem* system = dynamic_cast<ParticleSystem*>(child))
            return system;
    return nullptr;
}

void EnemyBase::Kill(const XMFLOAT3& hitPosition, float strength)
{
    // Set first, so IsDead checks such as the dash's reject any further kill.
    dead = true;
    for (BodyPart* part : rootBodyParts)
        part->Launch(hitPosition, strength);
    Die();
    PlayHitSound(hitPosition);
}

void EnemyBase::Die()
{
    for (BodyPart* part : rootBodyParts)
        part->BreakOff(false);
    // The IsRegistered test makes a second Die harmless here.
    if (capsule && capsule->IsRegistered())
        capsule->Unregister();
    if (EnemyController* controller = GetRequiredComponent<EnemyController>())
        controller->OnDeath();
    if (minimap)
        minimap->RemoveEnemy(this);
}

void EnemyBase::SetMinimap(Minimap* map)
{
    minimap = map;
    if (minimap)
        minimap->AddEnemy(this);
}

void EnemyBase::HitBodyPart(const std::wstring& name, const XMFLOAT3& hitPosition)
{
    if (IsFatalPart(name))
    {
        // Dies without a launch and without setting dead, so the parts just fall.
        Die();
    }
    else if (IsArm(name))
    {
        // The old target passes to the DoNothingAttacker, which keeps the enemy walking up to it
        // (reach 3) without striking. A later arm hit replaces that attacker in the same way.
        Transformation* target = attacker ? attacker->GetTarget() : nullptr;
        delete attacker;
        attacker = new DoNothingAttacker(this, target);
        if (EnemyController* controller = GetRequiredComponent<EnemyController>())
            controller->SetAttacker(attacker);
    }
    PlayHitSound(hitPosition);
}

void EnemyBase::SetState(int32_t newState)
{
    // The loop plays only in kStateMoving.
    SoundManager::Instance()->SetLoopPaused(walkingSound, newState != kStateMoving);
    state = newState;
}

void EnemyBase::Update()
{
    // The loop follows the enemy's world position before the components update.
    SoundManager::Instance()->SetLoopPosition(walkingSound, GetWorldPosition());
    GameObject::Update();
}

void EnemyBase::Reset()
{
    // A reset removes the enemy first, so the new round starts without it.
    Destroy();
    GameObject::Reset();
}

bool EnemyBase::OnCollision(ICollideable* ownCollider, ICollideable* otherCollider, const CollisionInfo& info)
{
    // Colliders whose owner is not a GameObject are ignored.
    GameObject* other = otherCollider ? dynamic_cast<GameObject*>(otherCollider->GetComponentOwner()) : nullptr;
    if (!other)
        return false;
    if (other->HasTag(L"enemy"))
    {
        // Each of the two moves itself by half the depth, along the ground only.
        XMVECTOR n = XMVectorSet(info.normal.x, 0.0f, info.normal.z, 0.0f);
        if (XMVectorGetX(XMVector3LengthSq(n)) > 0.0f)
        {
            n = XMVector3Normalize(n);
            // For example, a depth of 0.4 moves this enemy 0.2 along the flattened normal.
            Translate(XMVectorScale(n, 0.5f * info.depth));
            MarkMatricesDirty();
        }
        return false;
    }
    // True only for the player's projectile or sword.
    return other->HasTag(L"playerprojectile") || other->HasTag(L"playersword");
}

void EnemyBase::Destroy()
{
    // Later calls do nothing, so parts, effects and the count are released once.
    if (IsDestroyed())
        return;
    GameObject::Destroy();
    // A removed enemy leaves the map even when it never died (the list holds no deleted enemies).
    if (minimap)
        minimap->RemoveEnemy(this);
    for (BodyPart* part : rootBodyParts)
        part->Destroy();
    // Effects hung under the enemy (the spawn effect with its satellites) leave with it rather than
    // outliving it.
    DestroyRenderableChildren(*this);
    ReleaseLiveCount();
}

void EnemyBase::ResetPose()
{
    // Resets the Animatable clock before the joints go back to rest.
    SetTime(0.0f);
    for (BodyPart* part : rootBodyParts)
        part->ResetPose();
}

void EnemyBase::ApplyToJoints(int32_t id, float t)
{
    ApplyAnimation(id, t);
}

void EnemyBase::ApplyAnimation(int32_t id, float t)
{
    // Each root part applies its pose, then its children's.
    for (BodyPart* part : rootBodyParts)
        part->ApplyAnimation(id, t);
}
