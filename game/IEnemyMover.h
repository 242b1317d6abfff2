#pragma once
// The movement half of an enemy's behaviour: called every frame while the enemy walks. The enemy
// owns its mover and deletes it with itself.
class EnemyBase;
class Transformation;

class IEnemyMover
{
public:
    IEnemyMover(EnemyBase* enemy, Transformation* target) : enemy(enemy), target(target) {}
    IEnemyMover(const IEnemyMover&) = delete;
    IEnemyMover& operator=(const IEnemyMover&) = delete;
    virtual ~IEnemyMover() = default;

    virtual void Move() = 0;

    Transformation* GetTarget() const { return target; }

protected:
    EnemyBase* enemy = nullptr;
    Transformation* target = nullptr;
};
