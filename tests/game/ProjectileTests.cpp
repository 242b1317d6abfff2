#include "core/MyTime.h"
#include "core/Random.h"
#include "game/BodyPart.h"
#include "game/EnemyBase.h"
#include "game/Projectile.h"
#include "game/ProjectileMovement.h"
#include "physics/RigidBody.h"
#include "scene/GameObject.h"
#include "scene/GameObjectManager.h"
#include "scene/PhongShading.h"
#include "tests/game/GameTestEnvironment.h"
#include "tests/game/TestEnemy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace DirectX;

namespace
{
class ProjectileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager = GameTestManager();
        ASSERT_NE(manager, nullptr);
        Random::SeedWith("General", 7);
        SetGameTimeScale(1.0f);
    }
    void TearDown() override
    {
        for (GameObject* object : manager->GetObjects())
            if (dynamic_cast<EnemyBase*>(object) || dynamic_cast<BodyPart*>(object) || dynamic_cast<Projectile*>(object))
                object->Destroy();
        FlushFrameEnd();
        FlushFrameEnd();
        SetGameTimeScale(1.0f);
    }
    GameObjectManager* manager = nullptr;
};

bool IsLive(GameObjectManager* manager, const GameObject* object)
{
    const std::vector<GameObject*>& objects = manager->GetObjects();
    return std::find(objects.begin(), objects.end(), object) != objects.end();
}
}   // namespace

TEST_F(ProjectileTest, AShurikenFliesAlongItsDirectionAndLivesFiveSecondsOfGameTime)
{
    const size_t litBefore = PhongShading::GetRegistry().size();
    Projectile* shuriken = manager->AddObject<Projectile>(XMFLOAT3(0.0f, 50.0f, 0.0f), XMFLOAT3(3.0f, 0.0f, 4.0f),
                                                          10.0f, false);
    GameObject* mesh = shuriken->GetMeshObject();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(PhongShading::GetRegistry().size(), litBefore + 1);
    const XMFLOAT3 v = shuriken->GetRequiredComponent<RigidBody>()->GetVelocity();
    // The direction is normalised: (0.6, 0, 0.8) at 10 units per second.
    EXPECT_NEAR(v.x, 6.0f, 1e-4f);
    EXPECT_NEAR(v.z, 8.0f, 1e-4f);
    RunGameFrames(1, 0.0f);
    RunGameFrames(50, 0.02f);
    const XMFLOAT3 p = shuriken->GetWorldPosition();
    EXPECT_NEAR(p.x, 6.0f, 0.15f);
    EXPECT_NEAR(p.z, 8.0f, 0.2f);

    // Half speed: the remaining 4 s of game time take 8 s of frames.
    SetGameTimeScale(0.5f);
    RunGameFrames(390, 0.02f);
    EXPECT_TRUE(IsLive(manager, shuriken));
    RunGameFrames(20, 0.02f);
    EXPECT_FALSE(IsLive(manager, shuriken));
    EXPECT_FALSE(IsLive(manager, mesh));
    // Its own material went with it.
    EXPECT_EQ(PhongShading::GetRegistry().size(), litBefore);
}

// A shuriken that hits a limb breaks it off and keeps flying.
TEST_F(ProjectileTest, APlayerShurikenBreaksALimbAndFliesOn)
{
    TestEnemy* enemy = manager->AddObject<TestEnemy>(nullptr);
    enemy->SetPosition(20.0f, 1.0f, 0.0f);
    RunGameFrames(1, 0.0f);
    // Thrown along +z at the upper body from 3 units away, without gravity.
    Projectile* shuriken =
        manager->AddObject<Projectile>(XMFLOAT3(20.0f, 1.3f, -3.0f), XMFLOAT3(0.0f, 0.0f, 1.0f), 20.0f, false);
    shuriken->AddTag(L"playerprojectile");
    RunGameFrames(30, 1.0f / 60.0f);
    EXPECT_EQ(enemy->GetState(), EnemyBase::kStateDead);
    EXPECT_TRUE(IsLive(manager, shuriken));
    EXPECT_GT(shuriken->GetWorldPosition().z, 0.5f);
}

// Frames of 0.1 s: the speed changes before each step (velocity.y falls by 0.981 a frame), so
// after three frames y = -0.1 * (0.981 + 1.962 + 2.943) = -0.5886 while z advances 1.0 a frame.
// Without gravity the path is straight; with the game paused nothing moves.
TEST_F(ProjectileTest, ProjectileMovementStepsAlongItsVelocityAndFalls)
{
    struct Case
    {
        bool gravityOn;
        float timeScale;
        XMFLOAT3 expected;
    };
    const Case cases[] = {
        {true, 1.0f, {2.0f, -0.5886f, 3.0f}}, {false, 1.0f, {2.0f, 0.0f, 3.0f}}, {true, 0.0f, {2.0f, 0.0f, 0.0f}}};
    MyTime* time = MyTime::Instance();
    for (const Case& c : cases)
    {
        GameObject* object = manager->AddObject<GameObject>();
        object->SetPosition(2.0f, 0.0f, 0.0f);
        ProjectileMovement* movement =
            object->AddComponent<ProjectileMovement>(XMFLOAT3(0.0f, 0.0f, 1.0f), 10.0f, c.gravityOn, -9.81f);
        time->timeScale = c.timeScale;
        time->deltaTime = 0.1 * c.timeScale;
        for (int frame = 0; frame < 3; ++frame)
            movement->Update();
        const XMFLOAT3 p = object->GetWorldPosition();
        EXPECT_NEAR(p.x, c.expected.x, 1e-5f) << c.gravityOn << " " << c.timeScale;
        EXPECT_NEAR(p.y, c.expected.y, 1e-5f) << c.gravityOn << " " << c.timeScale;
        EXPECT_NEAR(p.z, c.expected.z, 1e-5f) << c.gravityOn << " " << c.timeScale;
        EXPECT_NEAR(movement->GetVelocity().y, c.gravityOn ? -2.943f * c.timeScale : 0.0f, 1e-5f);
        object->Destroy();
    }
    time->deltaTime = 0.0;
    SetGameTimeScale(1.0f);
}
