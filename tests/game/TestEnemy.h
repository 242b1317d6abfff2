#pragma once
// An enemy with the null strategies, for tests of the enemy body and of the spawner: it walks
// nowhere and never strikes, but is built, counted, killed and removed like every enemy.
#include "game/DoNothingAttacker.h"
#include "game/DoNothingMover.h"
#include "game/EnemyBase.h"
#include "game/Spawner.h"
#include "scene/GameObjectManager.h"
#include "core/Application.h"

class TestEnemy : public EnemyBase
{
public:
    explicit TestEnemy(Transformation* target)
        : EnemyBase(new DoNothingAttacker(this, target), new DoNothingMover(this, target),
                    DirectX::XMFLOAT4(0.0f, 0.0f, 0.0f, 1.0f))
    {
    }
};

// A spawner of test enemies.
class TestEnemySpawner : public Spawner
{
public:
    TestEnemySpawner(ComponentOwner<GameObject>* owner, Transformation* target) : Spawner(owner), target(target) {}

protected:
    EnemyBase* SpawnEnemy(const DirectX::XMFLOAT3& position) override
    {
        TestEnemy* enemy = Application::GetGameObjectManager()->AddObject<TestEnemy>(target);
        enemy->SetPosition(position);
        return enemy;
    }

private:
    Transformation* target;
};
