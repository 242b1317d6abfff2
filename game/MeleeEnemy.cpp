/*
 * Builds the melee enemy by giving its base a new melee attacker and mover, both aimed at the
 * player, then sets the meter gain, the swing animation length and the shading. Die asks
 * EnemyDeath to credit the kill before the base death and the respawn check run.
 */
#include "game/MeleeEnemy.h"

#include "core/Configuration.h"
#include "game/EnemyDeath.h"
#include "game/GameSettings.h"
#include "game/MeleeEnemyAttacker.h"
#include "game/MeleeEnemyMover.h"
#include "game/Player.h"
#include "graphics/Material.h"

namespace
{
const DirectX::XMFLOAT4 kMeleeColor(0.0f, 0.0f, 0.0f, 1.0f);
// Passed to the material in order as its three shading parameters.
const float kMeleeShading[3] = {0.8f, 0.2f, 15.0f};
}   // namespace

MeleeEnemy::MeleeEnemy(Player* target)
    : EnemyBase(new MeleeEnemyAttacker(this, target),
                new MeleeEnemyMover(this, target, GameSettings::Number("Enemy.MeleeMovementSpeed", 4.0f)), kMeleeColor),
      target(target)
{
    meterGain = GameSettings::Number("Zorvat.GainPerMeleeEnemy", 3.0f);
    // The swing lasts as long as the attacker's swing (the key is read by both).
    AddAnimation(MeleeEnemyAttacker::kSwingAnimation, GameSettings::Positive("Enemy.MeleeEnemyAttackSpeed", 0.75f));
    if (Material* material = GetOwnMaterial())
        material->SetShadingParameters(kMeleeShading[0], kMeleeShading[1], kMeleeShading[2]);
}

void MeleeEnemy::Die()
{
    // When Credit returns false nothing else runs: neither the base death nor the respawn check.
    if (!EnemyDeath::Credit(*this, target, meterGain))
        return;
    EnemyBase::Die();
    EnemyDeath::MaybeRespawn(*this, target);
}
