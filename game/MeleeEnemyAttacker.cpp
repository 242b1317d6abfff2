/*
 * Times the enemy's swing and measures both reaches from the surfaces of the enemy and player
 * capsules, using CapsuleRadius.
 */
#include "game/MeleeEnemyAttacker.h"

#include "core/Configuration.h"
#include "core/MyTime.h"
#include "game/EnemyBase.h"
#include "game/EnemySteering.h"
#include "game/GameSettings.h"
#include "game/Player.h"
#include "physics/CapsuleCollider.h"

#include <algorithm>

namespace
{
float CapsuleRadius(const GameObject* owner)
{
    CapsuleCollider* capsule = owner ? owner->GetComponent<CapsuleCollider>() : nullptr;
    if (!capsule)
        return 0.0f;
    // A capsule's world radius: the larger of its node's world scale across its axis.
    const DirectX::XMFLOAT3& scale = capsule->GetWorldScale();
    // A capsule with scale (0.5, 2, 0.7) has radius 0.7.
    return std::max(scale.x, scale.z);
}
}   // namespace

MeleeEnemyAttacker::MeleeEnemyAttacker(EnemyBase* enemy, Player* target) : IEnemyAttacker(enemy, target), player(target)
{
    swingDuration = GameSettings::Positive("Enemy.MeleeEnemyAttackSpeed", 0.75f);
    range = GameSettings::Number("Enemy.MeleeEnemyRange", 0.75f);
    // The hit range is twice the swing range: a range of 0.75 gives 1.5.
    hitRange = 2.0f * range;
}

float MeleeEnemyAttacker::GetBodyContactDistance() const
{
    return CapsuleRadius(enemy) + CapsuleRadius(player);
}

float MeleeEnemyAttacker::GetAttackRange()
{
    // Range 0.75 with radii 0.5 and 0.4 starts a swing when the centres are closer than 1.65.
    return range + GetBodyContactDistance();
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
    enemy->Play(kSwingAnimation);
    timer += static_cast<float>(MyTime::Instance()->deltaTime);
    // The swing resolves only in the frame where the timer has passed the duration.
    if (timer <= swingDuration)
        return;
    // With the numbers above, a hit lands when the centres are within 1.5 + 0.9 = 2.4. BeginAttack
    // then zeroes the timer, so the next swing starts at once.
    if (hitRange + GetBodyContactDistance() > DistanceToTarget())
    {
        player->TakeHit(enemy->GetWorldPosition());
        BeginAttack();
        return;
    }
    enemy->SetState(EnemyBase::kStateMoving);
}
