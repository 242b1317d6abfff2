#pragma once
// What both enemy kinds do when they die: credit the player's meter, fall apart, and, with the
// instant-respawn chance, call one wave of the player's spawner at once.
class EnemyBase;
class Player;

namespace EnemyDeath
{
// Returns false (and does nothing) when the enemy is dead or removed already.
bool Credit(EnemyBase& enemy, Player* target, float meterGain);
// The instant-respawn draw after the death.
void MaybeRespawn(EnemyBase& enemy, Player* target);
}   // namespace EnemyDeath
