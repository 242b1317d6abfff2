#pragma once
// The melee swing: the enemy faces the player and swings for the swing duration; at its end a
// player still within the hit range (twice the range that starts a swing) is hit and the next swing
// begins at once, otherwise the enemy walks again.
//
// Both reaches are measured between the surfaces of the two bodies (enemy and player capsules), not
// between their centres: the player pushes itself out of every enemy capsule, so the centres never
// come closer than the two radii together, which is more than the configured range.
#include "game/IEnemyAttacker.h"

#include <cstdint>

class Player;

class MeleeEnemyAttacker : public IEnemyAttacker
{
public:
    static constexpr int32_t kSwingAnimation = 3;

    // Reads "Enemy.MeleeEnemyAttackSpeed" (swing duration) and "Enemy.MeleeEnemyRange".
    MeleeEnemyAttacker(EnemyBase* enemy, Player* target);

    void BeginAttack() override;
    void UpdateAttack() override;
    // The range plus the two bodies' radii (centre distance at which a swing begins).
    float GetAttackRange() override;
    // The radii of the enemy's and the player's capsules together (0 without either).
    float GetBodyContactDistance() const;

    float GetSwingDuration() const { return swingDuration; }
    float GetHitRange() const { return hitRange; }

private:
    Player* player = nullptr;
    float timer = 0.0f;
    float swingDuration = 0.75f;
    float hitRange = 1.5f;
    float range = 0.75f;
};
