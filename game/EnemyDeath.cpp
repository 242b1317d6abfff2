/*
 * Death steps shared by enemies. Credit adds the meter gain only for an enemy not yet dead or
 * removed. MaybeRespawn draws from the "General" stream and may spawn a wave through the target's
 * Spawner.
 */
#include "game/EnemyDeath.h"

#include "core/Random.h"
#include "game/EnemyBase.h"
#include "game/Player.h"
#include "game/Spawner.h"

namespace EnemyDeath
{
bool Credit(EnemyBase& enemy, Player* target, float meterGain)
{
    const int32_t state = enemy.GetState();
    if (state == EnemyBase::kStateDead || state == EnemyBase::kStateRemoved)
        return false;
    if (target)
        target->AddPoints(meterGain);
    return true;
}

void MaybeRespawn(EnemyBase& enemy, Player* target)
{
    const float r = Random::NextFloat("General");
    // The negated test also skips on a NaN chance. With a chance of 0.3, a draw of 0.2 respawns
    // and 0.5 does not.
    if (!(r < enemy.GetInstantRespawnChance()) || !target)
        return;
    if (Spawner* spawner = target->GetComponent<Spawner>())
        spawner->SpawnWave();
}
}   // namespace EnemyDeath
