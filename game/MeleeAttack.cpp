/*
 * Runs the katana swing as a small state machine stepped by Update once per frame. Press and
 * Release only set the requested and released flags. Update starts a swing when the cooldown has
 * run out, advances it, queries the sword collider inside the hit window and stops it at the swing
 * duration. StopSwing arms the cooldown. The constructor builds the sword object and its static,
 * swept box collider under the parent, but only when a game object manager exists.
 */
#include "game/MeleeAttack.h"

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/MyTime.h"
#include "core/SoundManager.h"
#include "game/GameSettings.h"
#include "game/Player.h"
#include "physics/CollisionSystem.h"
#include "physics/OBBCollider.h"
#include "scene/GameObjectManager.h"

using namespace DirectX;

namespace
{
// The blade hangs 1.5 units below the katana's origin, 0.2 thick and 3 long.
const XMFLOAT3 kBladeOffset(0.0f, -1.5f, 0.0f);
const XMFLOAT3 kBladeHalfExtents(0.2f, 1.5f, 0.2f);
constexpr float kHitWindowStart = 0.5f;
constexpr float kHitWindowEnd = 0.8f;
}   // namespace

MeleeAttack::MeleeAttack(Player* player, GameObject* parent) : player(player)
{
    if (GameObjectManager* manager = Application::GetGameObjectManager())
    {
        swordObject = manager->AddObject<GameObject>();
        if (parent)
            parent->AddChild(swordObject);
        swordObject->SetPosition(kBladeOffset);
        swordObject->AddTag(L"playersword");
        swordCollider = swordObject->AddComponent<OBBCollider>(kBladeHalfExtents, false);
        swordCollider->strategy = CR_Static;
        swordCollider->ToggleSweep();
    }
    // Both values are read once here; later changes to the settings do not reach an existing
    // attack.
    swingDuration = GameSettings::Positive("Player.MeleeAttackExecutionSpeed", 0.4f);
    cooldown = GameSettings::Number("Player.MeleeAttackCooldown", 0.9f);
    if (player)
    {
        player->AddAnimation(kSwingStandingAnimation, swingDuration);
        player->AddAnimation(kSwingWalkingAnimation, swingDuration);
    }
}

// The sword object is a game object of the scene under the katana and leaves with the scene.
MeleeAttack::~MeleeAttack() = default;

void MeleeAttack::Update()
{
    const float dt = static_cast<float>(MyTime::Instance()->deltaTime);
    // The cooldown counts down every frame, even with no request, so it can go negative; the test
    // below uses <= 0.
    cooldownTimer -= dt;
    if (requested)
    {
        if (!swinging && cooldownTimer <= 0.0f)
        {
            // While the button stays held, each stop is followed by a new swing as soon as the
            // cooldown has run out, so swings repeat.
            StartSwing();
        }
        else if (swinging && swingTimer >= swingDuration)
        {
            StopSwing();
        }
        else if (swinging)
        {
            // The timer advances before the window test. With duration 0.4 s, the window is a
            // timer strictly between 0.2 and 0.32 s.
            swingTimer += dt;
            if (swingTimer > kHitWindowStart * swingDuration && swingTimer < kHitWindowEnd * swingDuration &&
                swordCollider)
                CollisionSystem::QueryAndNotify(swordCollider, -1);
        }
    }
    // A release during a swing waits: the series ends only in a frame with no swing running.
    if (requested && !swinging && released)
    {
        requested = false;
        released = false;
        if (player)
            player->SetActionState(Player::kActionIdle);
    }
}

void MeleeAttack::Press()
{
    requested = true;
    released = false;
}

void MeleeAttack::Release()
{
    released = true;
}

void MeleeAttack::Cancel()
{
    requested = false;
    // Stopping a running swing this way still arms the full cooldown.
    StopSwing();
}

bool MeleeAttack::IsInHitWindow() const
{
    return requested && swinging && swingTimer > kHitWindowStart * swingDuration &&
           swingTimer < kHitWindowEnd * swingDuration;
}

void MeleeAttack::ResetState()
{
    requested = false;
    released = false;
    // With the cooldown zeroed, the next press swings in the next Update.
    cooldownTimer = 0.0f;
    swingTimer = 0.0f;
}

void MeleeAttack::StartSwing()
{
    // The guards here and in StopSwing mean a Cancel outside a swing neither changes the action
    // state nor arms the cooldown.
    if (swinging)
        return;
    swingTimer = 0.0f;
    swinging = true;
    if (player)
    {
        player->SetActionState(Player::kActionSwordSwing);
        player->RestartWhirlParticles();
    }
    // The sound path is read from the configuration on every swing.
    SoundManager::Instance()->PlaySound(Configuration::GetString("Sounds.MeleeAttack", "./Data/Sounds/woosh2.mp3"));
}

void MeleeAttack::StopSwing()
{
    if (!swinging)
        return;
    swinging = false;
    if (player)
    {
        player->SetActionState(Player::kActionIdle);
        player->StopWhirlParticles();
    }
    cooldownTimer = cooldown;
}
