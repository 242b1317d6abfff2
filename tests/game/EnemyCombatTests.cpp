#include "core/Configuration.h"
#include "core/Random.h"
#include "game/BodyPart.h"
#include "game/EnemyBase.h"
#include "game/GameScene.h"
#include "game/MeleeEnemy.h"
#include "game/Player.h"
#include "game/Projectile.h"
#include "game/RangeEnemy.h"
#include "physics/RigidBody.h"
#include "scene/GameObjectManager.h"
#include "tests/game/GameTestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace DirectX;

namespace
{
float HorizontalDistance(const XMFLOAT3& a, const XMFLOAT3& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));
}

float Distance(const XMFLOAT3& a, const XMFLOAT3& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// The enemy's forward axis (+z) in the world.
XMFLOAT3 Forward(EnemyBase* enemy)
{
    XMFLOAT3 forward;
    XMStoreFloat3(&forward,
                  XMVector3Rotate(XMVectorSet(0.0f, 0.0f, 1.0f, 0.0f), XMLoadFloat4(&enemy->GetWorldRotation())));
    return forward;
}

class EnemyCombatTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager = GameTestManager();
        ASSERT_NE(manager, nullptr);
        player = GameScene::GetCurrent()->GetPlayer();
        ASSERT_NE(player, nullptr);
        Random::SeedWith("General", 21);
        SetGameTimeScale(1.0f);
        // A kill must not call a wave onto the player here.
        respawnChance = Configuration::GetFloat("Enemy.InstantRespawnChance", 1.0f);
        Configuration::SetFloat("Enemy.InstantRespawnChance", 0.0f);
        home = player->GetWorldPosition();
        // Enough in the meter that the hits below show in full.
        player->AddPoints(100.0f);
    }
    void TearDown() override
    {
        for (GameObject* object : manager->GetObjects())
            if (dynamic_cast<EnemyBase*>(object) || dynamic_cast<BodyPart*>(object) ||
                dynamic_cast<Projectile*>(object))
                object->Destroy();
        FlushFrameEnd();
        FlushFrameEnd();
        player->SetPosition(home);
        player->MarkMatricesDirty();
        Configuration::SetFloat("Enemy.InstantRespawnChance", respawnChance);
    }

    std::vector<Projectile*> EnemyShurikens() const
    {
        std::vector<Projectile*> found;
        for (GameObject* object : manager->GetObjects())
            if (Projectile* shuriken = dynamic_cast<Projectile*>(object))
                if (shuriken->HasTag(L"enemyprojectile") && !shuriken->IsDestroyed())
                    found.push_back(shuriken);
        return found;
    }

    // Runs frames of dt until the enemy is in the state, at most `limit` frames; the frames run.
    int RunUntilState(EnemyBase* enemy, int32_t state, int limit, float dt)
    {
        for (int frame = 1; frame <= limit; ++frame)
        {
            RunGameFrames(1, dt);
            if (enemy->GetState() == state)
                return frame;
        }
        return -1;
    }

    GameObjectManager* manager = nullptr;
    Player* player = nullptr;
    XMFLOAT3 home{};
    float respawnChance = 1.0f;
};
}   // namespace

// A melee enemy 4 units east of the player walks straight at it at "Enemy.MeleeMovementSpeed"
// (4 units per second), facing it and playing the walk. Its reach is measured between the two
// bodies (capsules of radius 0.5 each): it swings once the bodies are within "Enemy.MeleeEnemyRange"
// (0.75), that is centres within 1.75, and at the end of the 0.75 s swing hits a player whose body
// is still within twice that (centres within 2.5): the hit costs 3 points and the next swing
// begins; a player who got further away is not hit and the enemy walks again.
TEST_F(EnemyCombatTest, AMeleeEnemyWalksUpToThePlayerAndStrikesWithinReach)
{
    struct Dodge
    {
        float stepAway;   // how far the player steps back once the swing has begun
        bool hit;
    };
    const Dodge dodges[] = {{0.0f, true}, {0.7f, true}, {1.2f, false}};
    for (const Dodge& dodge : dodges)
    {
        SCOPED_TRACE(dodge.stepAway);
        player->SetPosition(home);
        player->MarkMatricesDirty();
        MeleeEnemy* enemy = manager->AddObject<MeleeEnemy>(player);
        enemy->SetPosition(home.x + 4.0f, home.y, home.z);
        RunGameFrames(1, 0.0f);
        RunGameFrames(1, 0.05f);
        ASSERT_EQ(enemy->GetState(), EnemyBase::kStateMoving);
        // Five frames of 0.05 s: 1 unit.
        RunGameFrames(5, 0.05f);
        EXPECT_NEAR(HorizontalDistance(enemy->GetWorldPosition(), player->GetWorldPosition()), 3.0f, 1e-3f);
        EXPECT_FLOAT_EQ(enemy->GetWorldPosition().y, home.y);
        EXPECT_EQ(enemy->GetCurrentAnimation(), EnemyBase::kWalkAnimation);
        const XMFLOAT3 forward = Forward(enemy);
        EXPECT_NEAR(forward.x, -1.0f, 1e-4f);
        EXPECT_NEAR(forward.z, 0.0f, 1e-4f);

        // 0.2 units a frame from 3.0: the first check below 1.75 comes at 1.6.
        const float pointsBefore = player->GetPoints();
        ASSERT_GT(RunUntilState(enemy, EnemyBase::kStateAttacking, 20, 0.05f), 0);
        EXPECT_NEAR(Distance(enemy->GetWorldPosition(), player->GetWorldPosition()), 1.6f, 1e-3f);

        player->SetPosition(player->GetPosition().x - dodge.stepAway, player->GetPosition().y,
                            player->GetPosition().z);
        player->MarkMatricesDirty();
        // No hit 0.7 s into the swing; at 0.8 s it has ended.
        RunGameFrames(14, 0.05f);
        EXPECT_EQ(enemy->GetCurrentAnimation(), 3);
        EXPECT_EQ(enemy->GetState(), EnemyBase::kStateAttacking);
        EXPECT_EQ(player->GetPoints(), pointsBefore);
        RunGameFrames(2, 0.05f);
        if (dodge.hit)
        {
            EXPECT_FLOAT_EQ(player->GetPoints(), pointsBefore - Player::kHitCost);
            EXPECT_EQ(enemy->GetState(), EnemyBase::kStateAttacking);
        }
        else
        {
            EXPECT_EQ(player->GetPoints(), pointsBefore);
            EXPECT_EQ(enemy->GetState(), EnemyBase::kStateMoving);
        }
        enemy->Destroy();
        FlushFrameEnd();
    }
}

// A ranged enemy 16 units away walks at 2 units per second until the player is within
// "Enemy.RangeAttackRange" (15), stands for the cooldown (1 s) and releases a shuriken 0.7 s into
// the throw, flying at "Enemy.ProjectileSpeed" (15) horizontally at the player.
TEST_F(EnemyCombatTest, ARangeEnemyWalksIntoRangeAndThrows)
{
    RangeEnemy* enemy = manager->AddObject<RangeEnemy>(player);
    enemy->SetPosition(home.x, home.y, home.z + 16.0f);
    RunGameFrames(1, 0.0f);
    RunGameFrames(1, 0.04f);
    ASSERT_EQ(enemy->GetState(), EnemyBase::kStateMoving);
    RunGameFrames(10, 0.04f);
    EXPECT_NEAR(HorizontalDistance(enemy->GetWorldPosition(), player->GetWorldPosition()), 16.0f - 0.8f, 1e-3f);
    EXPECT_EQ(enemy->GetCurrentAnimation(), EnemyBase::kWalkAnimation);
    ASSERT_GT(RunUntilState(enemy, EnemyBase::kStateAttacking, 20, 0.04f), 0);
    const float distance = Distance(enemy->GetWorldPosition(), player->GetWorldPosition());
    EXPECT_LT(distance, 15.0f);
    EXPECT_GT(distance, 15.0f - 2.0f * 0.04f - 1e-3f);

    // 1.68 s into the attack nothing has left the hand; 1.72 s in, one shuriken flies.
    RunGameFrames(42, 0.04f);
    EXPECT_TRUE(EnemyShurikens().empty());
    RunGameFrames(1, 0.04f);
    EXPECT_EQ(enemy->GetCurrentAnimation(), 4);
    const std::vector<Projectile*> shurikens = EnemyShurikens();
    ASSERT_EQ(shurikens.size(), 1u);
    const XMFLOAT3 v = shurikens[0]->GetRequiredComponent<RigidBody>()->GetVelocity();
    EXPECT_NEAR(std::sqrt(v.x * v.x + v.z * v.z), 15.0f, 0.05f);
    // Towards the player: along -z.
    EXPECT_NEAR(v.x, 0.0f, 1e-3f);
    EXPECT_LT(v.z, -14.9f);
}

// A ranged enemy 5 units away attacks from where it stands; its shuriken reaches the player, costs
// the hit's 3 points and is gone.
TEST_F(EnemyCombatTest, ARangeEnemyShurikenHitsThePlayer)
{
    RangeEnemy* enemy = manager->AddObject<RangeEnemy>(player);
    enemy->SetPosition(home.x - 5.0f, home.y, home.z);
    RunGameFrames(1, 0.0f);
    RunGameFrames(2, 0.04f);
    EXPECT_EQ(enemy->GetState(), EnemyBase::kStateAttacking);
    const float pointsBefore = player->GetPoints();
    RunGameFrames(43, 0.04f);
    ASSERT_EQ(EnemyShurikens().size(), 1u);
    // 5 units at 15 per second: a third of a second.
    RunGameFrames(15, 0.04f);
    EXPECT_TRUE(EnemyShurikens().empty());
    EXPECT_FLOAT_EQ(player->GetPoints(), pointsBefore - Player::kHitCost);
    EXPECT_EQ(enemy->GetState(), EnemyBase::kStateAttacking);
}
