#pragma once
// The attack half of an enemy's behaviour: begun once when the controller enters the attacking
// state, updated every frame of it, and asked whether the target is within reach. The enemy owns
// its attacker and deletes it with itself.
class EnemyBase;
class Transformation;

class IEnemyAttacker
{
public:
    IEnemyAttacker(EnemyBase* enemy, Transformation* target) : enemy(enemy), target(target) {}
    IEnemyAttacker(const IEnemyAttacker&) = delete;
    IEnemyAttacker& operator=(const IEnemyAttacker&) = delete;
    virtual ~IEnemyAttacker() = default;

    virtual void BeginAttack() = 0;
    virtual void UpdateAttack() = 0;
    // The target is closer than the attack range (all three axes).
    bool IsInRange();
    virtual float GetAttackRange() = 0;

    // Distance between the world positions of enemy and target; 0 without either.
    float DistanceToTarget();

    Transformation* GetTarget() const { return target; }
    EnemyBase* GetEnemy() const { return enemy; }

protected:
    EnemyBase* enemy = nullptr;
    Transformation* target = nullptr;
};
