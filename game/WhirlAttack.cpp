/*
 * A child object of the player that owns a sphere collider for its hit query. Activate starts the
 * whirl by slowing time, switching the player's action state, restarting particles and playing a
 * sound. Update then turns the player by each frame's share of one full turn and wobbles the head.
 * When the timer reaches the duration, Update restores the time scale and calls Strike once.
 */
#include "game/WhirlAttack.h"

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/Debug.h"
#include "core/MyTime.h"
#include "core/SoundManager.h"
#include "game/EnemyBase.h"
#include "game/GameSettings.h"
#include "game/Player.h"
#include "physics/SphereCollider.h"

#include <cmath>

using namespace DirectX;

namespace
{
constexpr int32_t kWhirlAnimation = 8;
// The view's wobble: amplitude in radians, two periods per whirl.
constexpr float kWobbleRadians = 0.001f;
}   // namespace

WhirlAttack::WhirlAttack(Player* player, float radius, float killRadius, float duration, float pushBackDistance)
    : player(player), duration(duration), killRadius(killRadius), pushBackDistance(pushBackDistance)
{
    // The collider's radius is the query range for Strike, so enemies between the kill radius and
    // this radius are pushed instead of killed.
    collider = AddComponent<SphereCollider>(radius, false);
    // At 0 the whirl, which counts scaled time, would never end.
    slowFactor = GameSettings::Positive("Player.WhirlSlowFactor", 1.0f);
    explosionStrength = GameSettings::Number("Player.WhirlExplosionStrength", 25.0f);
    AddTag(L"playerwhirl");
    if (player)
        player->AddChild(this);
}

WhirlAttack::~WhirlAttack()
{
    ReleaseComponents();
}

void WhirlAttack::Activate()
{
    if (!player)
        return;
    active = true;
    player->SetActionState(Player::kActionWhirl);
    player->RestartWhirlParticles();
    // SetTimeScale makes the fixed step follow the scale.
    MyTime::Instance()->SetTimeScale(slowFactor);
    SoundManager::Instance()->PlaySound(Configuration::GetString("Sounds.WhirlAttack", "./Data/Sounds/woosh1.mp3"));
}

void WhirlAttack::Update()
{
    GameObject::Update();
    if (!active || !player)
        return;
    // The whirl counts scaled frame time, so with a slow factor of 0.5 a whirl of 0.2 s lasts
    // about 0.4 s of real time.
    float dt = static_cast<float>(MyTime::Instance()->deltaTime);
    timer += dt;
    if (timer >= duration)
    {
        active = false;
        player->SetActionState(Player::kActionIdle);
        player->StopWhirlParticles();
        MyTime::Instance()->SetTimeScale(1.0f);
        // The last turn ends exactly at the duration.
        dt -= timer - duration;
        // Example: with a duration of 0.2, a timer of 0.21 after a 0.03 frame cuts dt to 0.02, so
        // the turns over the whole whirl add up to exactly one circle.
        timer = 0.0f;
        Strike();
    }
    player->Play(kWhirlAnimation);
    // Each frame adds dt / duration of a full turn about the up axis; for example, 0.02 of a 0.2 s
    // whirl gives a tenth of a circle.
    player->Rotate(XMQuaternionRotationAxis(XMVectorSet(0.0f, 1.0f, 0.0f, 0.0f), dt * XM_2PI / duration));

    if (GameObject* head = player->GetHead())
    {
        const XMFLOAT4 local = player->GetRotation();
        const XMVECTOR axis =
            XMVector3Normalize(XMVector3Rotate(XMVectorSet(1.0f, 0.0f, 0.0f, 0.0f), XMLoadFloat4(&local)));
        // The wobble axis is the player's own x axis turned by its local rotation, and the sine
        // runs two periods per whirl. After the end the timer is 0, so the final call adds no
        // tilt.
        head->Rotate(XMQuaternionRotationAxis(axis, kWobbleRadians * std::sin(timer * 2.0f * XM_2PI / duration)));
    }
}

void WhirlAttack::Strike()
{
    contacts = CollisionSystem::Query(collider, 0);
    const XMFLOAT3 centre = GetWorldPosition();
    for (const ColliderContact& contact : contacts)
    {
        // Contacts whose other collider has no owner, or whose owner is not an EnemyBase tagged
        // "enemy", are ignored.
        auto* enemy = contact.b ? dynamic_cast<EnemyBase*>(contact.b->GetOwner()) : nullptr;
        if (!enemy || !enemy->HasTag(L"enemy"))
            continue;
        const XMFLOAT3 p = enemy->GetWorldPosition();
        const XMVECTOR d = XMVectorSet(p.x - centre.x, 0.0f, p.z - centre.z, 0.0f);
        const float distance = XMVectorGetX(XMVector3Length(d));
        if (distance > killRadius)
        {
            // The push follows the flat line from the whirl's centre outwards, so an enemy 6 units
            // away moves 5 units further out with the default push.
            enemy->Translate(XMVectorScale(XMVector3Normalize(d), pushBackDistance));
            enemy->MarkMatricesDirty();
        }
        else if (!enemy->IsDead())
        {
            enemy->Kill(player->GetWorldPosition(), explosionStrength);
        }
    }
}

void WhirlAttack::Reset()
{
    GameObject::Reset();
    active = false;
    timer = 0.0f;
}
