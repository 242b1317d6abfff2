/*
 * Steps one enemy through its states on each update: a spawned enemy turns to moving, and a moving
 * one starts an attack once the attacker reports it in range, or else lets the mover advance it.
 * An attacking one hands each update to the attacker, and a dead one counts scaled time until its
 * corpse is destroyed. OnDeath starts that count only on the first death.
 */
#include "game/EnemyController.h"

#include "core/MyTime.h"
#include "game/EnemyBase.h"
#include "game/IEnemyAttacker.h"
#include "game/IEnemyMover.h"

EnemyController::EnemyController(ComponentOwner<GameObject>* owner, EnemyBase* enemy, IEnemyMover* mover,
                                 IEnemyAttacker* attacker)
    : Component<GameObject>(owner), mover(mover), attacker(attacker), enemy(enemy)
{
}

void EnemyController::Update()
{
    if (!enemy)
        return;
    switch (enemy->GetState())
    {
    case EnemyBase::kStateSpawned:
        enemy->SetState(EnemyBase::kStateMoving);
        return;
    case EnemyBase::kStateMoving:
        if (attacker && attacker->IsInRange())
        {
            enemy->SetState(EnemyBase::kStateAttacking);
            attacker->BeginAttack();
        }
        else if (mover)
        {
            mover->Move();
        }
        return;
    case EnemyBase::kStateAttacking:
        if (attacker)
            attacker->UpdateAttack();
        return;
    case EnemyBase::kStateDead:
        // Scaled time: slow motion keeps the corpse longer, a paused game keeps it for good.
        timer += static_cast<float>(MyTime::Instance()->deltaTime);
        // Destroy runs on the first update whose timer exceeds 8 s. The state then turns to
        // removed, which the default case ignores, so Destroy runs once.
        if (timer > kCorpseSeconds)
        {
            enemy->Destroy();
            enemy->SetState(EnemyBase::kStateRemoved);
        }
        return;
    default:
        return;
    }
}

void EnemyController::OnDeath()
{
    if (!enemy)
        return;
    const int32_t state = enemy->GetState();
    if (state == EnemyBase::kStateDead || state == EnemyBase::kStateRemoved)
        return;
    timer = 0.0f;
    enemy->SetState(EnemyBase::kStateDead);
}
