/*
 * Turns key callbacks, pad triggers and shoulder buttons into the player's skills, each gated by
 * the playing state, a cooldown timer and a meter cost. The constructor reads the tuning values
 * once and creates the whirl and dash through the object manager and the melee attack directly. It
 * gives the HUD the addresses of the timers and then binds keys whose callbacks capture this.
 * Update runs the timers down by scaled time, advances the melee attack and polls the pad. Firing
 * a skill sets its timer back to the cooldown, and Reset zeroes the timers and the melee attack's
 * state.
 */
#include "game/PlayerWeapons.h"

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/InputManager.h"
#include "core/MyTime.h"
#include "core/XBoxController.h"
#include "game/Dash.h"
#include "game/GameScene.h"
#include "game/GameSettings.h"
#include "game/MeleeAttack.h"
#include "game/Player.h"
#include "game/PlayerInterface.h"
#include "game/Projectile.h"
#include "game/WhirlAttack.h"
#include "scene/Camera.h"
#include "scene/GameObjectManager.h"

using namespace DirectX;

namespace
{
// Shurikens leave at 0.4 of the player's height above its origin.
constexpr float kThrowHeightShare = 0.4f;

// Maps the raw trigger reading 0..255 to 0..1. A missing pad reads 0, so it never passes the
// threshold: 179 gives 0.702 and counts, while 178 gives 0.698 and does not.
float TriggerValue(const GameIO::XBoxController* pad, bool right)
{
    if (!pad)
        return 0.0f;
    const BYTE raw = right ? pad->currentState.Gamepad.bRightTrigger : pad->currentState.Gamepad.bLeftTrigger;
    return static_cast<float>(raw) / 255.0f;
}
}   // namespace

PlayerWeapons::PlayerWeapons(ComponentOwner<GameObject>* owner, Player* player, PlayerInterface* hud,
                             GameObject* katana)
    : Component<GameObject>(owner), player(player), hud(hud)
{
    // Read once, here; the HUD icons below receive these same cooldown values.
    shootCooldown = GameSettings::Number("Player.ShootCD", 0.5f);
    projectileSpeed = GameSettings::Number("Player.ProjectileSpeed", 20.0f);
    shotCost = GameSettings::Number("Zorvat.LossPerShot", 2.0f);
    whirlCooldown = GameSettings::Number("Player.WhirlCD", 10.0f);
    whirlCost = GameSettings::Number("Zorvat.LossPerWhirl", 10.0f);
    dashCooldown = GameSettings::Number("Player.DashCD", 5.0f);
    dashCost = GameSettings::Number("Zorvat.LossPerDash", 5.0f);

    GameObjectManager* manager = Application::GetGameObjectManager();
    // Without a manager, whirl and dash stay null and TryWhirl and TryDash return before spending
    // anything.
    if (manager)
    {
        const float radius = GameSettings::Positive("Player.WhirlRadius", 6.0f);
        const float killRadius = GameSettings::Number("Player.WhirlKillRadius", 4.0f);
        // The whirl turns by its frame time over its duration: 0 would make the turn a division by 0.
        const float duration = GameSettings::Positive("Player.WhirlDuration", 0.2f);
        const float pushBack = GameSettings::Number("Player.WhirlPushBackDistance", 5.0f);
        whirl = manager->AddObject<WhirlAttack>(player, radius, killRadius, duration, pushBack);

        // Without speed (or with a negative one) a dash would never cover its distance and never end.
        const float dashSpeed = GameSettings::Positive("Player.DashSpeed", 30.0f);
        const float dashDistance = GameSettings::Number("Player.DashDistance", 10.0f);
        dash = manager->AddObject<Dash>(player, dashDistance, dashSpeed);
    }

    // Created even without a manager; owned and deleted by this object.
    melee = new MeleeAttack(player, katana);

    if (hud)
    {
        // The timers' addresses, not their values, are passed, so the fields must outlive the
        // HUD's use of them.
        hud->AddSkillIcon(L"Whirl", &whirlTimer, whirlCooldown);
        hud->AddSkillIcon(L"Dash", &dashTimer, dashCooldown);
        hud->AddSkillIcon(L"Range", &shootTimer, shootCooldown);
    }
    BindInput();
}

PlayerWeapons::~PlayerWeapons()
{
    // Unbinding first means no key callback can reach the melee attack after it is deleted.
    UnbindInput();
    delete melee;
    melee = nullptr;
}

void PlayerWeapons::BindInput()
{
    InputManager* input = Application::GetInputManager();
    if (!input)
        return;
    whirlBinding = input->AddKeyDownCallback(EngineKey::E, [this]() { TryWhirl(); });
    dashBinding = input->AddKeyDownCallback(EngineKey::Shift, [this]() { TryDash(); });
    pressBinding = input->AddKeyDownCallback(EngineKey::MouseLeft, [this]() { PressSword(); });
    releaseBinding = input->AddKeyUpCallback(EngineKey::MouseLeft, [this]() { ReleaseSword(); });
    // The right button only sets a flag, so throws happen in Update, once per frame at most and
    // under the cooldown.
    shootBinding = input->AddKeyDownCallback(EngineKey::MouseRight, [this]() { shootPressed = true; });
}

void PlayerWeapons::UnbindInput()
{
    InputManager* input = Application::GetInputManager();
    if (!input)
        return;
    input->RemoveKeyDownCallback(EngineKey::E, whirlBinding);
    input->RemoveKeyDownCallback(EngineKey::Shift, dashBinding);
    input->RemoveKeyDownCallback(EngineKey::MouseLeft, pressBinding);
    input->RemoveKeyUpCallback(EngineKey::MouseLeft, releaseBinding);
    input->RemoveKeyDownCallback(EngineKey::MouseRight, shootBinding);
    whirlBinding = dashBinding = pressBinding = releaseBinding = shootBinding = nullptr;
}

bool PlayerWeapons::IsPlaying()
{
    GameScene* scene = GameScene::GetCurrent();
    // No current scene counts as not playing.
    return scene && scene->GetState() == GameScene::kStatePlaying;
}

void PlayerWeapons::PressSword()
{
    if (IsPlaying() && melee)
        melee->Press();
}

void PlayerWeapons::ReleaseSword()
{
    if (IsPlaying() && melee)
        melee->Release();
}

void PlayerWeapons::Update()
{
    // Scaled time: the cooldowns stop while the game is paused and slow down in slow motion.
    const float dt = static_cast<float>(MyTime::Instance()->deltaTime);
    // The timers go negative when idle, and the checks test > 0. With a 0.5 cooldown, 0.6 s later
    // the timer is -0.1 and the skill is ready.
    shootTimer -= dt;
    whirlTimer -= dt;
    dashTimer -= dt;

    if (melee)
    {
        melee->Update();
        if (hud && melee->IsInHitWindow())
            hud->ShowSwordOverlay();
    }

    InputManager* input = Application::GetInputManager();
    // The input manager polled the pad at the frame's start: this reading is fresh during a dash or
    // a whirl too, and a pad plugged in after the start is there.
    const std::shared_ptr<GameIO::XBoxController> pad = input ? input->GetXBoxController() : nullptr;
    // Held now, or pressed since the last update and already let go.
    const bool rightHeld = (input && input->IsKeyDown(EngineKey::MouseRight)) || shootPressed;
    // Cleared whether or not a throw happened, so a click during the cooldown is dropped, not
    // queued.
    shootPressed = false;
    // Called every update while held; the cooldown limits throws to one per 0.5 s by default.
    if (rightHeld || TriggerValue(pad.get(), true) > kTriggerThreshold)
        Shoot();

    const bool playing = IsPlaying();
    // While playing, every update presses or releases by the left trigger. With no pad the reading
    // is 0, so Release runs each update.
    if (melee && playing)
    {
        if (TriggerValue(pad.get(), false) > kTriggerThreshold)
            melee->Press();
        else
            melee->Release();
    }

    if (pad)
    {
        // An edge test, so holding a shoulder fires the skill once.
        if (pad->WasButtonPressed(kButtonRightShoulder))
            TryWhirl();
        if (pad->WasButtonPressed(kButtonLeftShoulder))
            TryDash();
    }
}

void PlayerWeapons::Shoot()
{
    if (!IsPlaying() || shootTimer > 0.0f || !player)
        return;
    GameObjectManager* manager = Application::GetGameObjectManager();
    if (!manager)
        return;
    // No check that the meter covers the cost: the throw that empties it loses the round.
    player->SpendPoints(shotCost);

    // Without a camera the throw goes along world +z.
    XMVECTOR forward = XMVectorSet(0.0f, 0.0f, 1.0f, 0.0f);
    if (Camera* camera = player->GetCamera())
    {
        const XMFLOAT4 rotation = camera->GetWorldRotation();
        forward = XMVector3Rotate(forward, XMLoadFloat4(&rotation));
    }
    XMFLOAT3 direction;
    XMStoreFloat3(&direction, XMVector3Normalize(forward));
    XMFLOAT3 start = player->GetWorldPosition();
    // With a player height of 2, the shuriken starts 0.8 above the player's origin.
    start.y += kThrowHeightShare * player->GetPlayerHeight();
    Projectile* shuriken = manager->AddObject<Projectile>(start, direction, projectileSpeed, true);
    shuriken->AddTag(L"playerprojectile");
    shootTimer = shootCooldown;
}

void PlayerWeapons::TryWhirl()
{
    // Action states 2 and above block the skill. A swing is cancelled before the cooldown and cost
    // checks, so a press that fails those still ends the swing.
    if (!player || player->GetActionState() >= 2 || !IsPlaying())
        return;
    if (player->GetActionState() == Player::kActionSwordSwing && melee)
        melee->Cancel();
    // The cost may equal the points: with 10 points and a cost of 10 the whirl fires and leaves 0.
    if (whirlTimer > 0.0f || whirlCost > player->GetPoints() || !whirl)
        return;
    player->SpendPoints(whirlCost);
    whirl->Activate();
    whirlTimer = whirlCooldown;
    if (hud)
        hud->ShowWhirlOverlay();
}

void PlayerWeapons::TryDash()
{
    if (!player || player->GetActionState() >= 2 || !IsPlaying())
        return;
    if (player->GetActionState() == Player::kActionSwordSwing && melee)
        melee->Cancel();
    // Same order as the whirl: the swing is cancelled first, then the dash needs its timer run
    // out, enough points and a dash object.
    if (dashTimer > 0.0f || dashCost > player->GetPoints() || !dash)
        return;
    player->SpendPoints(dashCost);
    dash->StartDash();
    dashTimer = dashCooldown;
    if (hud)
        hud->ShowDashOverlay();
}

void PlayerWeapons::Reset()
{
    shootTimer = 0.0f;
    whirlTimer = 0.0f;
    dashTimer = 0.0f;
    shootPressed = false;
    if (melee)
    {
        melee->requested = false;
        melee->released = false;
        melee->swinging = false;
        melee->cooldownTimer = 0.0f;
        melee->swingTimer = 0.0f;
    }
}
