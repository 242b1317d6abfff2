// The particle effects of enemies and shurikens: the spawn effect, the blood of broken-off parts,
// the shuriken trail, and that each goes with its owner instead of outliving it.
#include "core/Configuration.h"
#include "core/Random.h"
#include "game/BodyPart.h"
#include "game/EnemyBase.h"
#include "game/Projectile.h"
#include "graphics/MaterialManager.h"
#include "physics/RigidBody.h"
#include "scene/BallJoint.h"
#include "scene/GameObjectManager.h"
#include "scene/ObjectRotator.h"
#include "tests/game/GameTestEnvironment.h"
#include "tests/game/TestEnemy.h"
#include "world/ParticleSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace DirectX;

namespace
{
class EnemyEffectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager = GameTestManager();
        ASSERT_NE(manager, nullptr);
        Random::SeedWith("General", 17);
        SetGameTimeScale(1.0f);
    }
    void TearDown() override
    {
        for (GameObject* object : manager->GetObjects())
            if (dynamic_cast<EnemyBase*>(object) || dynamic_cast<BodyPart*>(object) ||
                dynamic_cast<Projectile*>(object) || dynamic_cast<ParticleSystem*>(object))
                object->Destroy();
        FlushFrameEnd();
        FlushFrameEnd();
        Configuration::SetBool("Enemy.MagicalWonderlandBlood", false);
    }

    TestEnemy* Spawn(float x, float z)
    {
        TestEnemy* enemy = manager->AddObject<TestEnemy>(nullptr);
        enemy->SetPosition(x, 1.0f, z);
        RunGameFrames(1, 0.0f);
        return enemy;
    }

    bool IsListed(const GameObject* object) const
    {
        const std::vector<GameObject*>& objects = manager->GetObjects();
        return std::find(objects.begin(), objects.end(), object) != objects.end();
    }

    static std::vector<BodyPart*> AllParts(EnemyBase* enemy)
    {
        std::vector<BodyPart*> parts;
        std::function<void(BodyPart*)> visit = [&](BodyPart* part)
        {
            parts.push_back(part);
            for (BodyPart* child : part->GetChildParts())
                visit(child);
        };
        for (BodyPart* root : enemy->GetRootBodyParts())
            visit(root);
        return parts;
    }

    static BodyPart* Part(EnemyBase* enemy, const std::wstring& name)
    {
        for (BodyPart* part : AllParts(enemy))
            if (part->GetName() == name)
                return part;
        return nullptr;
    }

    static std::vector<ParticleSystem*> Satellites(ParticleSystem* centre)
    {
        std::vector<ParticleSystem*> found;
        for (Transformation* node : centre->GetChildNodes())
            if (ParticleSystem* system = dynamic_cast<ParticleSystem*>(node))
                found.push_back(system);
        return found;
    }

    GameObjectManager* manager = nullptr;
};

void ExpectNear(const XMFLOAT4& actual, const XMFLOAT4& expected)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.z, expected.z);
    EXPECT_FLOAT_EQ(actual.w, expected.w);
}
}   // namespace

// A new enemy rises from a dark red column circled by three black ones: four attached, non-looping
// emitters that turn once a second, play 2 s, fade 2 s and remove themselves.
TEST_F(EnemyEffectTest, TheSpawnEffectPlaysOnceAndRemovesItself)
{
    TestEnemy* enemy = Spawn(30.0f, 30.0f);
    ParticleSystem* centre = enemy->GetSpawnEffect();
    ASSERT_NE(centre, nullptr);
    EXPECT_EQ(centre->GetParent(), enemy);
    EXPECT_EQ(centre->particleCount, 4000u);
    ExpectNear(centre->color, XMFLOAT4(0.4f, 0.0f, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(centre->emissionVelocity.y, 2.5f);
    const std::vector<ParticleSystem*> satellites = Satellites(centre);
    ASSERT_EQ(satellites.size(), 3u);
    std::vector<ParticleSystem*> all = satellites;
    all.push_back(centre);
    for (ParticleSystem* system : all)
    {
        EXPECT_TRUE(system->attached);
        EXPECT_FALSE(system->worldSpaceVectors);
        EXPECT_FALSE(system->looping);
        EXPECT_TRUE(system->removeWhenFinished);
        EXPECT_FLOAT_EQ(system->duration, 2.0f);
        EXPECT_NE(system->GetComponent<ObjectRotator>(), nullptr);
    }
    for (ParticleSystem* satellite : satellites)
    {
        EXPECT_EQ(satellite->particleCount, 800u);
        ExpectNear(satellite->color, XMFLOAT4(0.0f, 0.0f, 0.0f, 1.0f));
    }
    // The centre stands 1.5 below the enemy's origin.
    EXPECT_NEAR(centre->GetWorldPosition().y, -0.5f, 1e-5f);

    // A quarter of a second: a quarter turn about the vertical axis.
    RunGameFrames(5, 0.05f);
    const XMFLOAT4 q = centre->GetRotation();
    EXPECT_NEAR(std::fabs(q.y), std::sin(XM_PI / 4.0f), 1e-4f);
    EXPECT_NEAR(std::fabs(q.w), std::cos(XM_PI / 4.0f), 1e-4f);

    // 2 s of emission and 2 s of fading, then gone; the enemy stays.
    RunGameFrames(70, 0.05f);
    EXPECT_TRUE(IsListed(centre));
    RunGameFrames(10, 0.05f);
    EXPECT_FALSE(IsListed(centre));
    for (ParticleSystem* satellite : satellites)
        EXPECT_FALSE(IsListed(satellite));
    EXPECT_EQ(enemy->GetSpawnEffect(), nullptr);
    EXPECT_TRUE(IsListed(enemy));
}

// An enemy removed while its spawn effect still plays takes all four emitters and their materials
// with it.
TEST_F(EnemyEffectTest, AnEnemyRemovedEarlyTakesItsSpawnEffectAlong)
{
    const size_t materialsBefore = MaterialManager::Instance()->GetCount();
    TestEnemy* enemy = Spawn(30.0f, 30.0f);
    ParticleSystem* centre = enemy->GetSpawnEffect();
    ASSERT_NE(centre, nullptr);
    const std::vector<ParticleSystem*> satellites = Satellites(centre);
    ASSERT_EQ(satellites.size(), 3u);
    // Its own lit material and one per emitter.
    EXPECT_EQ(MaterialManager::Instance()->GetCount(), materialsBefore + 5);
    RunGameFrames(3, 0.05f);
    enemy->Destroy();
    FlushFrameEnd();
    EXPECT_FALSE(IsListed(enemy));
    EXPECT_FALSE(IsListed(centre));
    for (ParticleSystem* satellite : satellites)
        EXPECT_FALSE(IsListed(satellite));
    EXPECT_EQ(MaterialManager::Instance()->GetCount(), materialsBefore);
}

// Each broken-off part bleeds once from its pivot: a non-looping burst of red mist falling with
// gravity, riding with the limb and removing itself after its second and its fade; with
// "Enemy.MagicalWonderlandBlood" it is a swirl of flowers instead.
TEST_F(EnemyEffectTest, BrokenOffPartsBleedOnce)
{
    struct BloodKind
    {
        bool flowers;
        float size;
        XMFLOAT4 color;
        bool fadeOut;
        float swirl;
    };
    const BloodKind kinds[] = {{false, 0.12f, {0.6f, 0.1f, 0.1f, 0.5f}, false, 0.0f},
                               {true, 0.2f, {0.7f, 0.7f, 0.7f, 0.8f}, true, 3.0f}};
    for (const BloodKind& kind : kinds)
    {
        SCOPED_TRACE(kind.flowers ? "flowers" : "red mist");
        Configuration::SetBool("Enemy.MagicalWonderlandBlood", kind.flowers);
        TestEnemy* enemy = Spawn(30.0f, kind.flowers ? 40.0f : 30.0f);
        for (BodyPart* part : AllParts(enemy))
            EXPECT_EQ(part->GetBlood(), nullptr);
        BodyPart* forearm = Part(enemy, L"ArmLowerLeft");
        ASSERT_NE(forearm, nullptr);
        enemy->Kill(XMFLOAT3(30.0f, 1.0f, 29.0f), 3.0f);
        ParticleSystem* blood = forearm->GetBlood();
        ASSERT_NE(blood, nullptr);
        // At the pivot, where the forearm met the upper arm.
        const XMFLOAT3 pivot = forearm->GetPivot().GetWorldPosition();
        const XMFLOAT3 at = blood->GetWorldPosition();
        EXPECT_NEAR(at.x, pivot.x, 1e-4f);
        EXPECT_NEAR(at.y, pivot.y, 1e-4f);
        EXPECT_NEAR(at.z, pivot.z, 1e-4f);
        EXPECT_EQ(blood->particleCount, 200u);
        EXPECT_FLOAT_EQ(blood->startSize, kind.size);
        EXPECT_FLOAT_EQ(blood->endSize, kind.size);
        ExpectNear(blood->color, kind.color);
        EXPECT_EQ(blood->fadeOut, kind.fadeOut);
        EXPECT_FLOAT_EQ(blood->swirlStrength, kind.swirl);
        EXPECT_FLOAT_EQ(blood->gravity, 9.81f);
        EXPECT_FLOAT_EQ(blood->duration, 1.0f);
        EXPECT_FLOAT_EQ(blood->spread, 0.4f);
        EXPECT_TRUE(blood->useNoise);
        EXPECT_FALSE(blood->looping);
        EXPECT_TRUE(blood->removeWhenFinished);
        EXPECT_FLOAT_EQ(blood->emissionVelocity.x, 0.5f);
        size_t bleeding = 0;
        for (BodyPart* part : AllParts(enemy))
            bleeding += part->GetBlood() ? 1 : 0;
        EXPECT_EQ(bleeding, 11u);

        // A second break of the same part changes nothing.
        forearm->BreakOff(true);
        EXPECT_EQ(forearm->GetBlood(), blood);
        size_t systems = 0;
        for (Transformation* node : forearm->GetChildNodes())
            systems += dynamic_cast<ParticleSystem*>(node) ? 1 : 0;
        EXPECT_EQ(systems, 1u);

        // One second of bleeding, one of fading, then gone while the corpse lies on.
        RunGameFrames(38, 0.05f);
        EXPECT_TRUE(IsListed(blood));
        RunGameFrames(8, 0.05f);
        EXPECT_FALSE(IsListed(blood));
        EXPECT_EQ(forearm->GetBlood(), nullptr);
        EXPECT_TRUE(IsListed(forearm));
        enemy->Destroy();
        FlushFrameEnd();
    }
}

// Broken-off limbs hang from their parent part by ball joints (a root part and a limb hit on its
// own hang from nothing) until they touch the floor.
TEST_F(EnemyEffectTest, BrokenLimbsHangOnBallJointsUntilTheyTouchTheFloor)
{
    TestEnemy* enemy = Spawn(30.0f, 30.0f);
    BodyPart* upperArm = Part(enemy, L"ArmUpperLeft");
    BodyPart* forearm = Part(enemy, L"ArmLowerLeft");
    ASSERT_NE(upperArm->GetJoint(), nullptr);
    // The hit arm falls off whole: the upper arm loose, the forearm chained to it.
    upperArm->BreakOff(false);
    EXPECT_EQ(upperArm->GetJoint(), nullptr);
    EXPECT_EQ(forearm->GetJoint(), nullptr);
    EXPECT_EQ(upperArm->GetBallJoint(), nullptr);
    ASSERT_NE(forearm->GetBallJoint(), nullptr);
    EXPECT_EQ(forearm->GetBallJoint()->GetSecondRigidBody(), upperArm->GetComponent<RigidBody>());
    EXPECT_EQ(forearm->GetBallJoint()->GetFirstRigidBody(), forearm->GetComponent<RigidBody>());
    EXPECT_FALSE(forearm->GetBallJoint()->IsBroken());
    // The rest of the figure is still animated.
    EXPECT_NE(Part(enemy, L"ArmUpperRight")->GetJoint(), nullptr);

    // Falling, the two stay together: the anchors meet half-way each frame.
    RunGameFrames(10, 1.0f / 60.0f);
    ASSERT_NE(forearm->GetBallJoint(), nullptr);
    const XMFLOAT3 a = forearm->GetBallJoint()->GetWorldPosition();
    const XMFLOAT3 b = forearm->GetBallJoint()->GetSecondAnchor().GetWorldPosition();
    const float gap = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    EXPECT_TRUE(forearm->GetBallJoint()->IsBroken() || gap <= BallJoint::kDefaultBreakDistance);

    // On the floor the chain comes loose.
    RunGameFrames(240, 1.0f / 60.0f);
    EXPECT_LT(forearm->GetWorldPosition().y, 0.3f);
    EXPECT_EQ(forearm->GetBallJoint(), nullptr);

    // The whole figure of a killed enemy: every part but the two roots chained.
    TestEnemy* killed = Spawn(40.0f, 30.0f);
    killed->Kill(XMFLOAT3(40.0f, 1.0f, 29.0f), 1.0f);
    for (BodyPart* part : AllParts(killed))
    {
        const bool root = part->GetName() == L"TorsoLower" || part->GetName() == L"TorsoUpper";
        EXPECT_EQ(part->GetBallJoint() == nullptr, root) << std::string(part->GetName().begin(), part->GetName().end());
        EXPECT_EQ(part->GetJoint(), nullptr);
    }
}

// A shuriken trails grey specks from a looping emitter riding along; when it ends, the trail stays
// behind, fades for its duration and removes itself with its material.
TEST_F(EnemyEffectTest, AShurikenTrailsParticlesAndLeavesThemToFade)
{
    const size_t materialsBefore = MaterialManager::Instance()->GetCount();
    Projectile* shuriken =
        manager->AddObject<Projectile>(XMFLOAT3(0.0f, 40.0f, 60.0f), XMFLOAT3(0.0f, 0.0f, 1.0f), 10.0f, false);
    ParticleSystem* trail = shuriken->GetTrail();
    ASSERT_NE(trail, nullptr);
    EXPECT_EQ(trail->GetParent(), shuriken);
    EXPECT_EQ(trail->particleCount, 500u);
    EXPECT_TRUE(trail->looping);
    EXPECT_TRUE(trail->worldSpaceVectors);
    EXPECT_FALSE(trail->attached);
    EXPECT_FLOAT_EQ(trail->startSize, 0.035f);
    EXPECT_FLOAT_EQ(trail->endSize, 0.035f);
    EXPECT_FLOAT_EQ(trail->duration, 0.65f);
    ExpectNear(trail->color, XMFLOAT4(0.5f, 0.5f, 0.5f, 0.6f));
    // 0.4 of the flight velocity (10 along +z).
    EXPECT_NEAR(trail->emissionVelocity.x, 0.0f, 1e-5f);
    EXPECT_NEAR(trail->emissionVelocity.z, 4.0f, 1e-5f);
    EXPECT_EQ(MaterialManager::Instance()->GetCount(), materialsBefore + 1);

    RunGameFrames(1, 0.0f);
    RunGameFrames(10, 0.05f);
    const XMFLOAT3 flying = trail->GetWorldPosition();
    EXPECT_NEAR(flying.z, shuriken->GetWorldPosition().z, 1e-4f);
    EXPECT_GT(flying.z, 64.0f);

    shuriken->Destroy();
    FlushFrameEnd();
    EXPECT_FALSE(IsListed(shuriken));
    ASSERT_TRUE(IsListed(trail));
    EXPECT_EQ(trail->GetParent(), nullptr);
    EXPECT_TRUE(trail->stopEmission);
    EXPECT_TRUE(trail->removeWhenFinished);
    // 0.6 s into the fade it is still there; 0.8 s in it has gone.
    RunGameFrames(12, 0.05f);
    EXPECT_TRUE(IsListed(trail));
    RunGameFrames(4, 0.05f);
    EXPECT_FALSE(IsListed(trail));
    EXPECT_EQ(MaterialManager::Instance()->GetCount(), materialsBefore);
}
