#pragma once
// The ranged throw: the enemy stands facing the player for the cooldown, then plays the throw,
// releasing a shuriken at 0.7 of it; after the throw it starts the next cycle while the player is
// within the keep range, else it walks again.
#include "game/IEnemyAttacker.h"

#include <cstdint>

class Player;

class RangeEnemyAttacker : public IEnemyAttacker
{
public:
    static constexpr int32_t kThrowAnimation = 4;
    static constexpr float kThrowSeconds = 1.0f;
    // Share of the throw after which the shuriken leaves the hand.
    static constexpr float kReleaseShare = 0.7f;

    // Reads "Enemy.ProjectileSpeed".
    RangeEnemyAttacker(EnemyBase* enemy, Player* target, float cooldown, float keepRange, float attackRange);

    void BeginAttack() override;
    void UpdateAttack() override;
    float GetAttackRange() override { return attackRange; }
    // A shuriken from the enemy's right shoulder towards the player, tagged "enemyprojectile".
    void FireProjectile();

    bool HasThrown() const { return thrown; }
    float GetKeepRange() const { return keepRange; }
    float GetCooldown() const { return cooldown; }

private:
    Player* player = nullptr;
    float timer = 0.0f;
    float throwDuration = kThrowSeconds;
    float keepRange = 20.0f;
    float attackRange = 15.0f;
    float cooldown = 1.0f;
    float projectileSpeed = 15.0f;
    bool thrown = false;
};
