#pragma once
// Walks the enemy straight at its target over the ground at a constant speed, playing the walk
// cycle and facing the target. Both enemy kinds use it.
#include "game/IEnemyMover.h"

class MeleeEnemyMover : public IEnemyMover
{
public:
    MeleeEnemyMover(EnemyBase* enemy, Transformation* target, float speed);

    void Move() override;
    float GetSpeed() const { return speed; }

private:
    float speed = 4.0f;
};
