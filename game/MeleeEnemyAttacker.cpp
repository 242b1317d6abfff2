#include "game/MeleeEnemyAttacker.h"

#include "core/Configuration.h"
#include "core/MyTime.h"
#include "game/EnemyBase.h"
#include "game/EnemySteering.h"
#include "game/Player.h"

MeleeEnemyAttacker::MeleeEnemyAttacker(EnemyBase* enemy, Player* target) : IEnemyAttacker(enemy, target), player(target)
{
    swingDuration = Configuration::GetFloat("Enemy.MeleeEnemyAttackSpeed", 0.75f);
    range = Configuration::GetFloat("Enemy.MeleeEnemyRange", 0.75f);
    hitRange = 2.0f * range;
}

void MeleeEnemyAttacker::BeginAttack()
{
    timer = 0.0f;
    if (enemy)
        enemy->ResetPose();
}

void MeleeEnemyAttacker::UpdateAttack()
{
    if (!enemy || !player)
        return;
    EnemySteering::FaceTarget(*enemy, *player);
    timer += static_cast<float>(MyTime::Instance()->deltaTime);
    if (timer <= swingDuration)
        return;
    if (hitRange > DistanceToTarget())
    {
        player->TakeHit(enemy->GetWorldPosition());
        BeginAttack();
        return;
    }
    enemy->SetState(EnemyBase::kStateMoving);
}
