// The game's lit materials all receive the sun's cascaded shadows: the floor's and the player's body's,
// made while the scene loads, and those of an enemy and a shuriken, made during the round. Each
// holds the sun's shadow-map array at pixel slot 1, not the blank "FullLightMap".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/BodyPart.h"
#include "game/GameScene.h"
#include "game/Player.h"
#include "game/Projectile.h"
#include "graphics/Material.h"
#include "graphics/Texture.h"
#include "scene/GameObjectManager.h"
#include "tests/game/GameTestEnvironment.h"
#include "tests/game/TestEnemy.h"
#include "world/Firmament.h"
#include "world/ITerrain.h"
#include "world/Sun.h"

using namespace DirectX;

namespace
{
Texture* SunShadowMap(GameObjectManager* manager)
{
    for (GameObject* object : manager->GetObjects())
        if (Firmament* sky = dynamic_cast<Firmament*>(object))
            return sky->GetSun() ? sky->GetSun()->GetShadowMap() : nullptr;
    return nullptr;
}

Texture* ShadowSlotOf(const Material* material)
{
    if (!material)
        return nullptr;
    const std::vector<Texture*> textures = material->GetTextures(Material::PixelStage);
    return textures.size() > 1 ? textures[1] : nullptr;
}

TEST(ShadowReceivers, TheFloorThePlayerAnEnemyAndAShurikenShowTheSunsShadows)
{
    GameObjectManager* manager = GameTestManager();
    ASSERT_NE(manager, nullptr);
    Texture* sunMap = SunShadowMap(manager);
    ASSERT_NE(sunMap, nullptr);
    ASSERT_NE(manager->GetTerrain(), nullptr);
    EXPECT_EQ(ShadowSlotOf(manager->GetTerrain()->GetMaterial()), sunMap);
    Player* player = GameScene::GetCurrent()->GetPlayer();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player->GetHead(), nullptr);
    EXPECT_EQ(ShadowSlotOf(player->GetHead()->GetMaterial()), sunMap);

    // Made during the round, far from the player.
    GameObject* target = manager->AddObject<GameObject>(Transformation(XMFLOAT3(0.0f, 1.0f, 30.0f)));
    TestEnemy* enemy = manager->AddObject<TestEnemy>(target);
    enemy->SetPosition(40.0f, 1.0f, 40.0f);
    Projectile* shuriken =
        manager->AddObject<Projectile>(XMFLOAT3(-40.0f, 50.0f, -40.0f), XMFLOAT3(1.0f, 0.0f, 0.0f), 10.0f, false);
    RunGameFrames(1, 0.0f);
    EXPECT_EQ(ShadowSlotOf(enemy->GetMaterial()), sunMap);
    ASSERT_NE(shuriken->GetMeshObject(), nullptr);
    EXPECT_EQ(ShadowSlotOf(shuriken->GetMeshObject()->GetMaterial()), sunMap);

    for (GameObject* object : manager->GetObjects())
        if (dynamic_cast<EnemyBase*>(object) || dynamic_cast<BodyPart*>(object))
            object->Destroy();
    shuriken->Destroy();
    target->Destroy();
    FlushFrameEnd();
    FlushFrameEnd();
}
}   // namespace
