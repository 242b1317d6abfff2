#include "game/Projectile.h"

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/MathHelpers.h"
#include "core/MyTime.h"
#include "core/SoundManager.h"
#include "game/GameSettings.h"
#include "graphics/BufferContainerManager.h"
#include "graphics/TextureManager.h"
#include "graphics/WavefrontGeometryManager.h"
#include "physics/OBBCollider.h"
#include "physics/RigidBody.h"
#include "scene/GameObjectManager.h"
#include "scene/PhongShading.h"
#include "world/ParticleSystem.h"

#include <cmath>

using namespace DirectX;

namespace
{
constexpr float kProjectileScale = 0.2f;
constexpr float kProjectileMass = 20.0f;
// The spin given at the throw: a torque of this size about an axis tilted by a third of a turn.
constexpr float kSpinOffset = 200.0f;
constexpr float kSpinMagnitude = 5.0f;
constexpr float kSpinAngleRadians = 2.0943952f;
const XMFLOAT4 kProjectileColor(0.3f, 0.3f, 0.3f, 1.0f);
const float kProjectileShading[3] = {0.1f, 0.5f, 100.0f};
// The trail: grey specks left where the shuriken passed, blown a little along its flight.
constexpr uint32_t kTrailParticles = 250;
const XMFLOAT3 kTrailEmitterScale(0.15f, 0.5f, 0.15f);
constexpr float kTrailSize = 0.035f;
constexpr float kTrailSeconds = 0.65f;
const XMFLOAT4 kTrailColor(0.5f, 0.5f, 0.5f, 0.6f);
constexpr float kTrailSpeedShare = 0.4f;
}   // namespace

Projectile::Projectile(const XMFLOAT3& start, const XMFLOAT3& direction, float speed, bool gravity)
    : GameObject(Transformation(start, kProjectileScale))
{
    // Tilted 30 degrees about its forward axis, then turned into the horizontal flight direction.
    Rotate(XMQuaternionRotationRollPitchYaw(0.0f, 0.0f, XM_PI / 6.0f));
    XMVECTOR d = XMLoadFloat3(&direction);
    d = XMVectorGetX(XMVector3LengthSq(d)) > 0.0f ? XMVector3Normalize(d) : XMVectorSet(0.0f, 0.0f, 1.0f, 0.0f);
    XMVECTOR h = XMVectorSetY(d, 0.0f);
    if (XMVectorGetX(XMVector3LengthSq(h)) > 0.0f)
        Rotate(QuaternionBetweenVectors(XMVectorSet(0.0f, 0.0f, 1.0f, 0.0f), XMVector3Normalize(h)));

    const float multiplier = GameSettings::Positive("Player.ProjectileExplosionStrengthMulti", 1.0f);
    OBBCollider* collider = AddComponent<OBBCollider>(XMFLOAT3(0.5f * multiplier, 2.5f, 2.5f), true);
    RigidBody* body = AddComponent<RigidBody>(collider, kProjectileMass);
    collider->SetCollisionResolvingStrategy();
    XMStoreFloat3(&body->velocity, XMVectorScale(d, speed));
    body->SetGravity(gravity);
    collider->ToggleSweep();
    if (!body->IsFrozen())
    {
        XMFLOAT3 offset;
        XMStoreFloat3(&offset, XMVectorScale(d, kSpinOffset));
        body->AddPerpendicularTorque(offset, kSpinMagnitude, kSpinAngleRadians);
    }
    body->SetLinearDamping(0.0f);

    // Its own material, freed with it; the manager's shared entry would only ever hold the first one.
    PhongShading* material = new PhongShading(TextureManager::Instance()->Get(L"defaultWhite.dds"));
    material->SetColor(kProjectileColor);
    material->SetShadingParameters(kProjectileShading[0], kProjectileShading[1], kProjectileShading[2]);
    ownMaterial = material;

    GameObjectManager* manager = Application::GetGameObjectManager();
    if (manager)
    {
        const GeometryEntry mesh = WavefrontGeometryManager::Instance()->GetGeometry(L"ShurikenMesh");
        meshObject = manager->AddObject<GameObject>(Transformation(), material, mesh.geometry,
                                                    BufferContainerManager::Instance()->Get(L"GOBuf"),
                                                    std::vector<std::wstring>{L"DefaultRenderPass"});
        meshObject->Rotate(XMQuaternionRotationRollPitchYaw(0.0f, 0.0f, XM_PIDIV2));
        AddChild(meshObject);

        trail = manager->AddObject<ParticleSystem>(
            kTrailParticles, Transformation(XMFLOAT3(0.0f, 0.0f, 0.0f), XMFLOAT4(0.0f, 0.0f, 0.0f, 1.0f), kTrailEmitterScale));
        trail->startSize = kTrailSize;
        trail->endSize = kTrailSize;
        trail->SetDuration(kTrailSeconds);
        trail->RequestRestart();
        trail->color = kTrailColor;
        XMStoreFloat3(&trail->emissionVelocity, XMVectorScale(d, kTrailSpeedShare * speed));
        // The emitter rides along; the specks stay where they were emitted.
        trail->UseWorldSpaceVectors();
        AddChild(trail);
    }

    SoundManager::Instance()->PlaySound3D(Configuration::GetString("Sounds.Shuriken", "./Data/Sounds/shuriken.mp3"),
                                          GetWorldPosition(), XMFLOAT3(0.0f, 0.0f, 0.0f));
}

Projectile::~Projectile()
{
    ReleaseComponents();
    // The mesh object was flagged together with this shuriken and is deleted in the same pass.
    delete ownMaterial;
}

void Projectile::Destroy()
{
    if (IsDestroyed())
        return;
    GameObject::Destroy();
    // A shuriken caught by the player is destroyed inside the collision step; the frame's further
    // fixed steps must not hit with it again.
    if (ICollideable* collider = GetComponent<ICollideable>())
        if (collider->IsRegistered())
            collider->Unregister();
    if (meshObject)
        meshObject->Destroy();
    // The trail stays where the shuriken ended, fades and removes itself; a trail already gone (a
    // round reset destroys every particle system) is left alone.
    if (trail && !trail->IsDestroyed())
    {
        trail->DetachFromParent();
        trail->StopAndRemove();
    }
    trail = nullptr;
}

void Projectile::Update()
{
    age += static_cast<float>(MyTime::Instance()->deltaTime);
    if (age > lifetime)
    {
        Destroy();
        return;
    }
    GameObject::Update();
}

void Projectile::Reset()
{
    Destroy();
}
