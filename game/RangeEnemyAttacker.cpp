/*
 * Runs one throw cycle per attack. BeginAttack zeroes the timer and the pose. UpdateAttack, called
 * each frame, turns the enemy to the player, waits out the cooldown, plays the throw, fires once
 * partway through, and then either restarts the cycle or hands back to walking. FireProjectile
 * creates the shuriken through the application's object manager.
 */
#include "game/RangeEnemyAttacker.h"

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/MyTime.h"
#include "game/EnemyBase.h"
#include "game/EnemySteering.h"
#include "game/GameSettings.h"
#include "game/Player.h"
#include "game/Projectile.h"
#include "scene/GameObjectManager.h"

using namespace DirectX;

namespace
{
// Where the shuriken leaves the enemy, in the enemy's frame: the right hand at shoulder height.
const XMFLOAT3 kReleaseOffset(0.2f, 0.9f, 0.0f);
}

RangeEnemyAttacker::RangeEnemyAttacker(EnemyBase* enemy, Player* target, float cooldown, float keepRange,
                                       float attackRange)
    : IEnemyAttacker(enemy, target), player(target), keepRange(keepRange), attackRange(attackRange), cooldown(cooldown)
{
    projectileSpeed = GameSettings::Number("Enemy.ProjectileSpeed", 15.0f);
}

void RangeEnemyAttacker::BeginAttack()
{
    timer = 0.0f;
    if (enemy)
        enemy->ResetPose();
    thrown = false;
}

void RangeEnemyAttacker::UpdateAttack()
{
    if (!enemy || !player)
        return;
    EnemySteering::FaceTarget(*enemy, *player);
    timer += static_cast<float>(MyTime::Instance()->deltaTime);
    // Example with a cooldown of 1.0 and the 1.0 s throw: the animation plays from 1.0 s, the
    // shuriken leaves once the timer passes 1.7 s, and the cycle ends after 2.0 s.
    if (timer <= cooldown)
        return;
    enemy->Play(kThrowAnimation);
    // The timer stays past the release point for the rest of the throw, so thrown is what keeps
    // each cycle to one shuriken.
    if (!thrown && timer > kReleaseShare * throwDuration + cooldown)
    {
        thrown = true;
        FireProjectile();
    }
    if (timer > throwDuration + cooldown)
    {
        if (DistanceToTarget() < keepRange)
            BeginAttack();
        else
            enemy->SetState(EnemyBase::kStateMoving);
    }
}

void RangeEnemyAttacker::FireProjectile()
{
    GameObjectManager* manager = Application::GetGameObjectManager();
    if (!manager || !enemy || !player)
        return;
    const XMFLOAT3 from = enemy->GetWorldPosition();
    const XMFLOAT3 d = EnemySteering::HorizontalDirection(from, player->GetWorldPosition());
    const XMFLOAT4 rotation = enemy->GetWorldRotation();
    XMFLOAT3 start;
    // The release offset is turned by the enemy's world rotation before it is added, so the
    // release point follows the way the enemy faces.
    XMStoreFloat3(&start, XMVectorAdd(XMLoadFloat3(&from),
                                      XMVector3Rotate(XMLoadFloat3(&kReleaseOffset), XMLoadFloat4(&rotation))));
    Projectile* shuriken = manager->AddObject<Projectile>(start, d, projectileSpeed, true);
    shuriken->AddTag(L"enemyprojectile");
}
