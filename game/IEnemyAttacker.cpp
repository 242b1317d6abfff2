/*
 * Holds the shared, non-virtual checks of every attacker: a world-space distance and the range
 * test built on it.
 */
#include "game/IEnemyAttacker.h"

#include "game/EnemyBase.h"

using namespace DirectX;

bool IEnemyAttacker::IsInRange()
{
    // Strict: a target at exactly the range is out of range.
    return GetAttackRange() > DistanceToTarget();
}

float IEnemyAttacker::DistanceToTarget()
{
    if (!enemy || !target)
        return 0.0f;
    // The world-position readers refresh stale matrices themselves.
    const XMFLOAT3 a = enemy->GetWorldPosition();
    const XMFLOAT3 b = target->GetWorldPosition();
    return XMVectorGetX(XMVector3Length(XMVectorSubtract(XMLoadFloat3(&a), XMLoadFloat3(&b))));
}
