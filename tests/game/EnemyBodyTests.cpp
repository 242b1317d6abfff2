#include "core/Configuration.h"
#include "core/Debug.h"
#include "core/Random.h"
#include "game/BodyPart.h"
#include "game/DoNothingAttacker.h"
#include "game/EnemyBase.h"
#include "game/EnemyController.h"
#include "graphics/MaterialManager.h"
#include "physics/CapsuleCollider.h"
#include "physics/CollisionSystem.h"
#include "physics/RigidBody.h"
#include "physics/SphereCollider.h"
#include "scene/GameObjectManager.h"
#include "scene/PhongShading.h"
#include "tests/game/GameTestEnvironment.h"
#include "tests/game/TestEnemy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

using namespace DirectX;

namespace
{
constexpr float kAway = 20.0f;

class EnemyBodyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager = GameTestManager();
        ASSERT_NE(manager, nullptr);
        Random::SeedWith("General", 99);
        SetGameTimeScale(1.0f);
        liveBefore = EnemyBase::GetLiveCount();
        target = manager->AddObject<GameObject>(Transformation(XMFLOAT3(0.0f, 1.0f, 30.0f)));
    }

    void TearDown() override
    {
        for (GameObject* object : manager->GetObjects())
            if (dynamic_cast<EnemyBase*>(object) || dynamic_cast<BodyPart*>(object))
                object->Destroy();
        target->Destroy();
        FlushFrameEnd();
        FlushFrameEnd();
        EXPECT_EQ(EnemyBase::GetLiveCount(), liveBefore);
    }

    // An enemy standing at (x, 1, z) away from the player (who stands at the origin), started by the
    // end of the frame.
    TestEnemy* Spawn(float x, float z)
    {
        TestEnemy* enemy = manager->AddObject<TestEnemy>(target);
        enemy->SetPosition(x + kAway, 1.0f, z + kAway);
        RunGameFrames(1, 0.0f);
        return enemy;
    }

    static void ForEachPart(BodyPart* part, const std::function<void(BodyPart*)>& visit)
    {
        visit(part);
        for (BodyPart* child : part->GetChildParts())
            ForEachPart(child, visit);
    }

    static std::vector<BodyPart*> AllParts(EnemyBase* enemy)
    {
        std::vector<BodyPart*> parts;
        for (BodyPart* root : enemy->GetRootBodyParts())
            ForEachPart(root, [&](BodyPart* part) { parts.push_back(part); });
        return parts;
    }

    static BodyPart* Part(EnemyBase* enemy, const std::wstring& name)
    {
        for (BodyPart* part : AllParts(enemy))
            if (part->GetName() == name)
                return part;
        return nullptr;
    }

    GameObjectManager* manager = nullptr;
    GameObject* target = nullptr;
    int liveBefore = 0;
};

// A tagged probe: a small registered sphere that stands for a player's shuriken or sword.
class Probe : public GameObject
{
public:
    Probe(const std::wstring& tag, const XMFLOAT3& position) : GameObject(Transformation(position))
    {
        AddTag(tag);
        collider = AddComponent<SphereCollider>(0.02f, true);
        collider->strategy = CR_None;
    }
    SphereCollider* collider = nullptr;
};
}   // namespace

TEST_F(EnemyBodyTest, AnEnemyIsBuiltOfElevenPartsInsideItsCapsule)
{
    TestEnemy* enemy = Spawn(3.0f, 4.0f);
    EXPECT_EQ(EnemyBase::GetLiveCount(), liveBefore + 1);
    EXPECT_TRUE(enemy->HasTag(L"enemy"));
    ASSERT_EQ(enemy->GetRootBodyParts().size(), 2u);
    const std::vector<BodyPart*> parts = AllParts(enemy);
    ASSERT_EQ(parts.size(), 11u);
    for (BodyPart* part : parts)
    {
        EXPECT_TRUE(part->HasTag(part->GetName()));
        ASSERT_NE(part->GetCollider(), nullptr);
        EXPECT_EQ(part->GetCollider()->GetParent(), enemy->GetCapsule()) << std::string(part->GetName().begin(), part->GetName().end());
        EXPECT_EQ(part->GetMaterial(), enemy->GetMaterial());
        // The figure stands on the floor under the enemy: each part as modelled, moved with the enemy.
        const XMFLOAT3 p = part->GetWorldPosition();
        EXPECT_NEAR(p.x, 3.0f + kAway, 0.2f);
        EXPECT_NEAR(p.z, 4.0f + kAway, 0.1f);
        EXPECT_GT(p.y, 0.0f);
        EXPECT_LT(p.y, 1.8f);
    }
    EXPECT_TRUE(enemy->GetCapsule()->IsRegistered());
    EXPECT_EQ(enemy->GetCapsule()->strategy, CR_None);
    // Its own lit material, registered under its number.
    const std::vector<Material*>& lit = PhongShading::GetRegistry();
    EXPECT_NE(std::find(lit.begin(), lit.end(), enemy->GetMaterial()), lit.end());
}

TEST_F(EnemyBodyTest, TheControllerStartsMovingAndRemovesACorpseAfterEightSeconds)
{
    TestEnemy* enemy = Spawn(0.0f, 0.0f);
    EXPECT_EQ(enemy->GetState(), EnemyBase::kStateSpawned);
    RunGameFrames(1, 0.01f);
    EXPECT_EQ(enemy->GetState(), EnemyBase::kStateMoving);

    enemy->Kill(XMFLOAT3(kAway, 1.0f, kAway - 1.0f), 5.0f);
    EXPECT_TRUE(enemy->IsDead());
    EXPECT_EQ(enemy->GetState(), EnemyBase::kStateDead);
    EXPECT_FALSE(enemy->GetCapsule()->IsRegistered());
    for (BodyPart* part : AllParts(enemy))
    {
        EXPECT_TRUE(part->IsBrokenOff());
        EXPECT_EQ(part->GetCollider()->GetParent(), nullptr);
    }
    // A corpse counts against the cap until it is removed.
    EXPECT_EQ(EnemyBase::GetLiveCount(), liveBefore + 1);
    // A paused game keeps it.
    SetGameTimeScale(0.0f);
    RunGameFrames(100, 0.1f);
    EXPECT_EQ(enemy->GetState(), EnemyBase::kStateDead);
    SetGameTimeScale(1.0f);
    RunGameFrames(79, 0.1f);
    EXPECT_EQ(enemy->GetState(), EnemyBase::kStateDead);
    EXPECT_EQ(EnemyBase::GetLiveCount(), liveBefore + 1);
    RunGameFrames(2, 0.1f);
    EXPECT_EQ(enemy->GetState(), EnemyBase::kStateRemoved);
    EXPECT_EQ(EnemyBase::GetLiveCount(), liveBefore);
}

// However an enemy goes (corpse removal, then a round reset; a reset alone; Destroy twice), the live
// count falls once.
TEST_F(EnemyBodyTest, TheLiveCountFallsExactlyOncePerEnemy)
{
    TestEnemy* a = Spawn(0.0f, 0.0f);
    TestEnemy* b = Spawn(5.0f, 0.0f);
    TestEnemy* c = Spawn(-5.0f, 0.0f);
    EXPECT_EQ(EnemyBase::GetLiveCount(), liveBefore + 3);
    a->Destroy();
    a->Destroy();
    EXPECT_EQ(EnemyBase::GetLiveCount(), liveBefore + 2);
    b->Kill(XMFLOAT3(5.0f + kAway, 1.0f, kAway + 1.0f), 1.0f);
    b->Destroy();
    // The round reset reaches every object still in the list, destroyed ones included.
    manager->Reset();
    EXPECT_EQ(EnemyBase::GetLiveCount(), liveBefore);
    (void)c;
    FlushFrameEnd();
    EXPECT_EQ(EnemyBase::GetLiveCount(), liveBefore);
}

TEST_F(EnemyBodyTest, AShurikenOnAnArmDisarmsAndOnTheTorsoKills)
{
    TestEnemy* enemy = Spawn(0.0f, 0.0f);
    BodyPart* arm = Part(enemy, L"ArmUpperLeft");
    ASSERT_NE(arm, nullptr);
    Probe* probe = manager->AddObject<Probe>(L"playerprojectile", arm->GetWorldPosition());
    RunGameFrames(2, 0.02f);
    EXPECT_FALSE(enemy->IsDead());
    EXPECT_NE(enemy->GetState(), EnemyBase::kStateDead);
    EXPECT_TRUE(arm->IsBrokenOff());
    // The lower arm hangs from the upper one and leaves with it.
    EXPECT_TRUE(Part(enemy, L"ArmLowerLeft")->IsBrokenOff());
    EXPECT_FALSE(Part(enemy, L"ArmUpperRight")->IsBrokenOff());
    EXPECT_NE(dynamic_cast<DoNothingAttacker*>(enemy->GetAttacker()), nullptr);
    EXPECT_EQ(enemy->GetRequiredComponent<EnemyController>()->GetAttacker(), enemy->GetAttacker());
    EXPECT_FALSE(Part(enemy, L"TorsoUpper")->IsBrokenOff());
    probe->Destroy();

    Probe* second = manager->AddObject<Probe>(L"playerprojectile", Part(enemy, L"TorsoUpper")->GetWorldPosition());
    RunGameFrames(2, 0.02f);
    EXPECT_EQ(enemy->GetState(), EnemyBase::kStateDead);
    for (BodyPart* part : AllParts(enemy))
        EXPECT_TRUE(part->IsBrokenOff());
    second->Destroy();
}

TEST_F(EnemyBodyTest, ASwordOnAnyPartKills)
{
    TestEnemy* enemy = Spawn(0.0f, 0.0f);
    BodyPart* leg = Part(enemy, L"LegLowerRight");
    Probe* sword = manager->AddObject<Probe>(L"playersword", leg->GetWorldPosition());
    RunGameFrames(2, 0.02f);
    EXPECT_TRUE(enemy->IsDead());
    EXPECT_EQ(enemy->GetState(), EnemyBase::kStateDead);
    sword->Destroy();
}

// A limb of a killed enemy falls as a rigid body and comes to rest on the floor at height 0.
TEST_F(EnemyBodyTest, ABrokenLimbFallsAndRestsOnTheFloor)
{
    TestEnemy* enemy = Spawn(0.0f, 0.0f);
    BodyPart* arm = Part(enemy, L"ArmUpperRight");
    const float startHeight = arm->GetWorldPosition().y;
    enemy->Kill(XMFLOAT3(kAway, 1.0f, kAway - 1.0f), 3.0f);
    RunGameFrames(300, 1.0f / 60.0f);
    const XMFLOAT3 p = arm->GetWorldPosition();
    EXPECT_LT(p.y, startHeight - 0.5f);
    // Resting: on the floor within the limb's half length, not below it, and hardly moving.
    EXPECT_GT(p.y, -0.02f);
    EXPECT_LT(p.y, 0.25f);
    const XMFLOAT3 v = arm->GetRequiredComponent<RigidBody>()->GetVelocity();
    EXPECT_LT(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 0.2f);
    RunGameFrames(60, 1.0f / 60.0f);
    EXPECT_NEAR(arm->GetWorldPosition().y, p.y, 0.02f);
}

TEST_F(EnemyBodyTest, OverlappingEnemiesArePushedApartAlongTheGround)
{
    TestEnemy* a = Spawn(0.0f, 0.0f);
    TestEnemy* b = Spawn(0.6f, 0.0f);
    RunGameFrames(30, 1.0f / 60.0f);
    const XMFLOAT3 pa = a->GetWorldPosition();
    const XMFLOAT3 pb = b->GetWorldPosition();
    EXPECT_GT(pb.x - pa.x, 0.6f);
    EXPECT_FLOAT_EQ(pa.y, 1.0f);
    EXPECT_FLOAT_EQ(pb.y, 1.0f);
}

// An enemy that lost its controller still dies, and says which component it missed, once.
TEST_F(EnemyBodyTest, ADeathWithoutItsControllerIsReportedNotFatal)
{
    TestEnemy* enemy = Spawn(0.0f, 0.0f);
    EnemyController* controller = enemy->GetComponent<EnemyController>();
    ASSERT_NE(controller, nullptr);
    enemy->RemoveComponent(controller);
    const int errorsBefore = Debug::GetErrorCount();
    enemy->HitBodyPart(L"Head", Part(enemy, L"Head")->GetWorldPosition());
    EXPECT_EQ(Debug::GetErrorCount(), errorsBefore + 1);
    // The figure fell apart and the capsule left the collision system all the same.
    EXPECT_TRUE(Part(enemy, L"Head")->IsBrokenOff());
    EXPECT_FALSE(enemy->GetCapsule()->IsRegistered());
}
