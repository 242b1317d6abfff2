#pragma once
// A mover that stands still.
#include "game/IEnemyMover.h"

class DoNothingMover : public IEnemyMover
{
public:
    DoNothingMover(EnemyBase* enemy, Transformation* target) : IEnemyMover(enemy, target) {}

    void Move() override {}
};
