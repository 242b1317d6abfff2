#pragma once
// The attacker of a disarmed enemy: it still reports a reach of 3 units, so the enemy walks up to
// its target and stops there, but it never strikes.
#include "game/IEnemyAttacker.h"

class DoNothingAttacker : public IEnemyAttacker
{
public:
    static constexpr float kAttackRange = 3.0f;

    DoNothingAttacker(EnemyBase* enemy, Transformation* target) : IEnemyAttacker(enemy, target) {}

    void BeginAttack() override {}
    void UpdateAttack() override {}
    float GetAttackRange() override { return kAttackRange; }
};
