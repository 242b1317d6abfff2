#pragma once
// The katana swing. A press requests a swing; a swing lasts the swing duration and is followed by a
// cooldown; the sword collider (a box along the blade, on an object under the katana tagged
// "playersword") is tested against the enemies, body parts included, only while the swing timer is
// strictly between 0.5 and 0.8 of the duration. A release ends the series after the current swing.
// Not a game object: owned by the player weapons component.
class GameObject;
class OBBCollider;
class Player;

class MeleeAttack
{
public:
    // Animations 6 and 7 of the player: the swing standing and walking.
    static constexpr int kSwingStandingAnimation = 6;
    static constexpr int kSwingWalkingAnimation = 7;

    // Reads "Player.MeleeAttackExecutionSpeed" (swing duration) and "Player.MeleeAttackCooldown".
    MeleeAttack(Player* player, GameObject* parent);
    virtual ~MeleeAttack();
    MeleeAttack(const MeleeAttack&) = delete;
    MeleeAttack& operator=(const MeleeAttack&) = delete;

    void Update();
    void Press();
    void Release();
    void Cancel();
    // Requested, swinging and the swing timer strictly inside (0.5, 0.8) of the duration.
    bool IsInHitWindow() const;
    void ResetState();

    void StartSwing();
    void StopSwing();

    bool requested = false;
    bool released = false;
    bool swinging = false;
    float cooldownTimer = 0.0f;
    float cooldown = 0.2f;
    float swingDuration = 1.0f;
    float swingTimer = 0.0f;

    GameObject* GetSwordObject() const { return swordObject; }
    OBBCollider* GetSwordCollider() const { return swordCollider; }

private:
    Player* player = nullptr;
    GameObject* swordObject = nullptr;
    OBBCollider* swordCollider = nullptr;
};
