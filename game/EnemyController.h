#pragma once
// Drives an enemy's state: spawned -> moving on the first update, moving <-> attacking by the
// attacker's range (only the attacker leaves the attacking state), and removal of the corpse 8 s
// of scaled time after death. Neither strategy is owned here; the enemy owns both.
#include "scene/Component.h"

class EnemyBase;
class GameObject;
class IEnemyAttacker;
class IEnemyMover;

class EnemyController : public Component<GameObject>
{
public:
    // Seconds of scaled time a corpse stays before it is removed.
    static constexpr float kCorpseSeconds = 8.0f;

    EnemyController(ComponentOwner<GameObject>* owner, EnemyBase* enemy, IEnemyMover* mover, IEnemyAttacker* attacker);
    ~EnemyController() override = default;

    void Update() override;
    // Marks the enemy dead (timer restarted) unless it is dead or removed already.
    void OnDeath();

    void SetMover(IEnemyMover* newMover) { mover = newMover; }
    void SetAttacker(IEnemyAttacker* newAttacker) { attacker = newAttacker; }
    IEnemyAttacker* GetAttacker() const { return attacker; }
    float GetTimer() const { return timer; }
    void SetTimer(float seconds) { timer = seconds; }

private:
    IEnemyMover* mover = nullptr;
    IEnemyAttacker* attacker = nullptr;
    EnemyBase* enemy = nullptr;
    float timer = 0.0f;
};
