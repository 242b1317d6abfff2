#pragma once
// The red enemy that stops at a distance and throws shurikens. Its death credits
// "Zorvat.GainPerRangeEnemy" to the meter, once.
#include "game/EnemyBase.h"

class Player;

class RangeEnemy : public EnemyBase
{
public:
    explicit RangeEnemy(Player* target);
    ~RangeEnemy() override = default;

    void Die() override;

    float GetMeterGain() const { return meterGain; }

private:
    Player* target = nullptr;
    float meterGain = 5.0f;
};
