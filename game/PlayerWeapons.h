#pragma once
// Turns input into the player's skills: the sword (left mouse button or the pad's left trigger), the
// shuriken (right mouse button or right trigger, held), the whirl (E or the right shoulder) and the
// dash (Shift or the left shoulder). Owns the cooldown timers and the meter costs, creates the
// attack objects once and shows the HUD's skill icons and overlays.
//
// A press of the left mouse button gives one swing: the button's release flag is set again in every
// update, so holding the button does not chain swings. The pad's trigger, held, keeps swinging.
#include "scene/Component.h"

#include <cstdint>
#include <functional>

class Dash;
class GameObject;
class MeleeAttack;
class Player;
class PlayerInterface;
class WhirlAttack;

class PlayerWeapons : public Component<GameObject>
{
public:
    // A pad trigger counts as pulled above this share of its travel.
    static constexpr float kTriggerThreshold = 0.7f;
    static constexpr uint16_t kButtonRightShoulder = 0x0200;
    static constexpr uint16_t kButtonLeftShoulder = 0x0100;

    PlayerWeapons(ComponentOwner<GameObject>* owner, Player* player, PlayerInterface* hud, GameObject* katana);
    // Unbinds the input, deletes the melee attack; the whirl and dash belong to the scene.
    ~PlayerWeapons() override;

    void Update() override;
    void Reset() override;

    // In the playing state with the shoot cooldown run out: a shuriken along the view, for its cost.
    void Shoot();
    void TryWhirl();
    void TryDash();
    // What the left mouse button does, in the playing state only.
    void PressSword();
    void ReleaseSword();

    float GetShootTimer() const { return shootTimer; }
    float GetWhirlTimer() const { return whirlTimer; }
    float GetDashTimer() const { return dashTimer; }
    float GetShootCooldown() const { return shootCooldown; }
    float GetWhirlCooldown() const { return whirlCooldown; }
    float GetDashCooldown() const { return dashCooldown; }
    float GetShotCost() const { return shotCost; }
    float GetWhirlCost() const { return whirlCost; }
    float GetDashCost() const { return dashCost; }
    WhirlAttack* GetWhirl() const { return whirl; }
    Dash* GetDash() const { return dash; }
    MeleeAttack* GetMelee() const { return melee; }

    // Whether the game scene is in the playing state.
    static bool IsPlaying();

private:
    void BindInput();
    void UnbindInput();

    Player* player = nullptr;
    float shootCooldown = 0.5f;
    float shootTimer = 0.0f;
    float projectileSpeed = 20.0f;
    float shotCost = 2.0f;
    // The right button went down since the last update: a click that begins and ends between two
    // updates still throws.
    bool shootPressed = false;
    WhirlAttack* whirl = nullptr;
    float whirlCooldown = 10.0f;
    float whirlTimer = 0.0f;
    float whirlCost = 10.0f;
    Dash* dash = nullptr;
    float dashCooldown = 5.0f;
    float dashTimer = 0.0f;
    float dashCost = 5.0f;
    MeleeAttack* melee = nullptr;
    PlayerInterface* hud = nullptr;

    std::function<void()>* whirlBinding = nullptr;
    std::function<void()>* dashBinding = nullptr;
    std::function<void()>* pressBinding = nullptr;
    std::function<void()>* releaseBinding = nullptr;
    std::function<void()>* shootBinding = nullptr;
};
