/*
 * Builds the ranged enemy from a throw attacker and the melee walker, both aimed at one player. On
 * death it credits the meter before running the base death and a possible respawn.
 */
#include "game/RangeEnemy.h"

#include "core/Configuration.h"
#include "game/EnemyDeath.h"
#include "game/GameSettings.h"
#include "game/MeleeEnemyMover.h"
#include "game/Player.h"
#include "game/RangeEnemyAttacker.h"

namespace
{
const DirectX::XMFLOAT4 kRangeColor(1.0f, 0.0f, 0.0f, 1.0f);
}

RangeEnemy::RangeEnemy(Player* target)
    : EnemyBase(new RangeEnemyAttacker(this, target, GameSettings::Number("Enemy.RangeAttackCD", 1.0f),
                                       GameSettings::Number("Enemy.RangeAttackRange", 20.0f),
                                       GameSettings::Number("Enemy.RangeAttackRange", 15.0f)),
                new MeleeEnemyMover(this, target, GameSettings::Number("Enemy.RangeMovementSpeed", 2.0f)), kRangeColor),
      target(target)
{
    meterGain = GameSettings::Number("Zorvat.GainPerRangeEnemy", 5.0f);
    AddAnimation(RangeEnemyAttacker::kThrowAnimation, RangeEnemyAttacker::kThrowSeconds);
}

void RangeEnemy::Die()
{
    // Credit comes first and gates the rest: a false result leaves the enemy without the base
    // death and without the respawn step.
    if (!EnemyDeath::Credit(*this, target, meterGain))
        return;
    EnemyBase::Die();
    EnemyDeath::MaybeRespawn(*this, target);
}
