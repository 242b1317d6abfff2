/*
 * Walks the enemy straight toward its target at a fixed speed, horizontally only, and then turns
 * it to face the target.
 */
#include "game/MeleeEnemyMover.h"

#include "core/MyTime.h"
#include "game/EnemyBase.h"
#include "game/EnemySteering.h"

using namespace DirectX;

MeleeEnemyMover::MeleeEnemyMover(EnemyBase* enemy, Transformation* target, float speed)
    : IEnemyMover(enemy, target), speed(speed)
{
}

void MeleeEnemyMover::Move()
{
    if (!enemy || !target)
        return;
    enemy->Play(EnemyBase::kWalkAnimation);
    const XMFLOAT3 d = EnemySteering::HorizontalDirection(enemy->GetWorldPosition(), target->GetWorldPosition());
    // Speed 4 over a 0.016 s frame moves the enemy 0.064 units.
    const float step = speed * static_cast<float>(MyTime::Instance()->deltaTime);
    enemy->Translate(XMFLOAT3(d.x * step, 0.0f, d.z * step));
    // Marked after the move so that later world-position reads see the new place.
    enemy->MarkMatricesDirty();
    EnemySteering::FaceTarget(*enemy, *target);
}
