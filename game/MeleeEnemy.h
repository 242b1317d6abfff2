#pragma once
// The black enemy that walks up to the player and swings at it from close by. Its death credits
// "Zorvat.GainPerMeleeEnemy" to the meter, once.
#include "game/EnemyBase.h"

class Player;

class MeleeEnemy : public EnemyBase
{
public:
    explicit MeleeEnemy(Player* target);
    ~MeleeEnemy() override = default;

    // Credits the meter, falls apart and may call a wave at once; nothing when already dead.
    void Die() override;

    float GetMeterGain() const { return meterGain; }

private:
    Player* target = nullptr;
    float meterGain = 3.0f;
};
