// The minimap's projection of enemies around the player, and its dots on the game's HUD layer.
#include "GameTestEnvironment.h"
#include "TestEnemy.h"

#include "core/Configuration.h"
#include "core/Debug.h"
#include "game/GameScene.h"
#include "game/Minimap.h"
#include "game/Player.h"
#include "scene/GUILayer.h"
#include "scene/GUITexture.h"
#include "scene/GameObject.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace DirectX;

namespace
{
constexpr float kMaxDistance = 25.0f;
constexpr float kRelativeSize = 0.2f;   // rim at 0.1 of the layer height from the centre

XMFLOAT4 YawQuaternion(float degrees)
{
    const float half = degrees * 3.14159265f / 360.0f;
    return XMFLOAT4(0.0f, std::sin(half), 0.0f, std::cos(half));
}

struct ProjectionCase
{
    const char* name;
    XMFLOAT3 enemy;
    XMFLOAT3 player;
    XMFLOAT4 rotation;
    bool inRange;
    XMFLOAT2 offset;
};

void PrintTo(const ProjectionCase& c, std::ostream* os) { *os << c.name; }

class MinimapProjection : public ::testing::TestWithParam<ProjectionCase>
{
};

// Offsets worked by hand: d = (dx, dz) / 25, turned by the heading, times 0.1.
TEST_P(MinimapProjection, OffsetOfTheWorldPosition)
{
    const ProjectionCase& c = GetParam();
    XMFLOAT2 out(9.0f, 9.0f);
    EXPECT_EQ(Minimap::ProjectFrom(c.enemy, c.player, c.rotation, kMaxDistance, kRelativeSize, out), c.inRange);
    EXPECT_NEAR(out.x, c.offset.x, 1e-6f);
    EXPECT_NEAR(out.y, c.offset.y, 1e-6f);
}

const XMFLOAT4 kNoTurn(0.0f, 0.0f, 0.0f, 1.0f);

INSTANTIATE_TEST_SUITE_P(
    Table, MinimapProjection,
    ::testing::Values(
        ProjectionCase{"HalfwayRight", {12.5f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, kNoTurn, true, {0.05f, 0.0f}},
        ProjectionCase{"ExactlyAtTheRim", {0.0f, 3.0f, 25.0f}, {0.0f, 0.0f, 0.0f}, kNoTurn, true, {0.0f, 0.1f}},
        ProjectionCase{"JustBeyondTheRim", {0.0f, 0.0f, 25.01f}, {0.0f, 0.0f, 0.0f}, kNoTurn, false, {0.0f, 0.0f}},
        ProjectionCase{"DiagonalOutOfRange", {20.0f, 0.0f, 20.0f}, {0.0f, 0.0f, 0.0f}, kNoTurn, false, {0.0f, 0.0f}},
        ProjectionCase{"RelativeToThePlayer", {10.0f, 0.0f, 2.5f}, {10.0f, 5.0f, -10.0f}, kNoTurn, true, {0.0f, 0.05f}},
        ProjectionCase{"Yaw90TurnsRightIntoUp", {12.5f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, YawQuaternion(90.0f), true,
                       {0.0f, 0.05f}},
        ProjectionCase{"Yaw90TurnsUpIntoLeft", {0.0f, 0.0f, 12.5f}, {0.0f, 0.0f, 0.0f}, YawQuaternion(90.0f), true,
                       {-0.05f, 0.0f}},
        ProjectionCase{"Yaw180Mirrors", {12.5f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, YawQuaternion(180.0f), true,
                       {-0.05f, 0.0f}},
        ProjectionCase{"PitchAloneDoesNotTurn", {12.5f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f},
                       XMFLOAT4(0.25881905f, 0.0f, 0.0f, 0.96592583f), true, {0.05f, 0.0f}}),
    [](const ::testing::TestParamInfo<ProjectionCase>& info) { return std::string(info.param.name); });

class MinimapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene = StartGameScene();
        ASSERT_NE(scene, nullptr);
        // A restart puts the player back at its start, facing +z, and clears the map.
        EnterState(GameScene::kStateNameEntry);
        minimap = scene->GetMinimap();
        ASSERT_NE(minimap, nullptr);
        ASSERT_EQ(minimap->GetDots().size(), static_cast<size_t>(Minimap::kDotCount));
        minimap->Clear();
    }
    void TearDown() override
    {
        if (minimap)
            minimap->Clear();
    }

    // Enemies stand in as plain game objects in a ring of the given radius around the player.
    void AddRing(int count, float radius)
    {
        const XMFLOAT3 centre = scene->GetPlayer()->GetWorldPosition();
        for (int i = 0; i < count; ++i)
        {
            const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(count);
            Transformation placed;
            placed.SetPosition(XMFLOAT3(centre.x + radius * std::cos(angle), 0.0f, centre.z + radius * std::sin(angle)));
            // Never registered with the manager, and left alone at the end like any game object
            // the test process does not destroy.
            enemies.push_back(new GameObject(placed));
            minimap->AddEnemy(enemies.back());
        }
    }

    int VisibleDots() const
    {
        int visible = 0;
        for (GUITexture* dot : minimap->GetDots())
            visible += dot->IsVisible() ? 1 : 0;
        return visible;
    }

    GameScene* scene = nullptr;
    Minimap* minimap = nullptr;
    std::vector<GameObject*> enemies;
};
}   // namespace

TEST_F(MinimapTest, MapSitsInTheConfiguredCorner)
{
    // The 1600 x 900 window holds the HUD's 1920 x 1080 design.
    const XMFLOAT2 size = scene->GetHUDLayer()->GetSize();
    ASSERT_EQ(size.x, 1920.0f);
    ASSERT_EQ(size.y, 1080.0f);
    // "Map.Position" 1 in the shipped settings: m = 0.2 x 0.5 x 1080 + 30 = 138 layout units from
    // the right and top edges (relative y counts from the bottom): (1920 - 138) / 1920 and
    // (1080 - 138) / 1080.
    EXPECT_FLOAT_EQ(minimap->GetMapCentre().x, 0.928125f);
    EXPECT_FLOAT_EQ(minimap->GetMapCentre().y, 0.8722222f);
    ASSERT_NE(minimap->GetMapImage(), nullptr);
    EXPECT_TRUE(minimap->GetMapImage()->IsVisible());
    EXPECT_FLOAT_EQ(minimap->GetMapImage()->size.x, 216.0f);
    // Dots: 0.01 of the height.
    EXPECT_FLOAT_EQ(minimap->GetDots()[0]->size.x, 10.8f);
}

TEST_F(MinimapTest, DotSitsAtTheProjectedOffsetInTheEnemysColour)
{
    const XMFLOAT3 centre = scene->GetPlayer()->GetWorldPosition();
    Transformation placed;
    placed.SetPosition(XMFLOAT3(centre.x + 12.5f, 0.0f, centre.z));
    GameObject* enemy = new GameObject(placed);
    enemies.push_back(enemy);
    minimap->AddEnemy(enemy);
    minimap->Update();
    ASSERT_EQ(minimap->GetDotsUsed(), 1);
    GUITexture* dot = minimap->GetDots()[0];
    EXPECT_TRUE(dot->IsVisible());
    // Offset (0.05, 0) of the height; across it is divided by 1920 / 1080: 0.028125 + 0.928125.
    EXPECT_NEAR(dot->position.x, 0.95625f, 1e-6f);
    EXPECT_NEAR(dot->position.y, 0.8722222f, 1e-6f);
    // A game object without a material reads white.
    EXPECT_EQ(dot->color.x, 1.0f);
    EXPECT_EQ(dot->color.w, 1.0f);
}

TEST_F(MinimapTest, DotsFollowEnemiesInRangeAndClearHidesThem)
{
    AddRing(3, 10.0f);
    AddRing(2, 40.0f);   // out of range
    minimap->Update();
    EXPECT_EQ(minimap->GetDotsUsed(), 3);
    EXPECT_EQ(VisibleDots(), 3);
    minimap->RemoveEnemy(enemies[0]);
    minimap->Update();
    EXPECT_EQ(minimap->GetDotsUsed(), 2);
    EXPECT_EQ(VisibleDots(), 2);
    minimap->Clear();
    EXPECT_EQ(VisibleDots(), 0);
    EXPECT_TRUE(minimap->GetEnemies().empty());
}

TEST_F(MinimapTest, MoreEnemiesThanDotsLogsAndShowsTwenty)
{
    // The error lines go to Logs/errors_000.txt of a scratch folder of this test.
    const std::string folder = MakeScratchFolder("game_minimap_too_many");
    char previous[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, previous);
    SetCurrentDirectoryA(folder.c_str());
    Configuration::SetBool("Debug.ConsoleLogFile", true);
    Debug::InitConsoleLog();

    AddRing(21, 5.0f);
    minimap->Update();
    minimap->Update();
    EXPECT_EQ(minimap->GetDotsUsed(), Minimap::kDotCount);
    EXPECT_EQ(VisibleDots(), Minimap::kDotCount);
    SetCurrentDirectoryA(previous);

    std::ifstream file(folder + "/Logs/errors_000.txt", std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Once per update.
    EXPECT_EQ(CountOccurrences(log, "Too many enemies for the map"), 2u) << log;
}

TEST(MinimapEnemies, AnEnemyJoinsWithTheMapAndLeavesWhenItDiesOrIsRemoved)
{
    GameObjectManager* manager = GameTestManager();
    ASSERT_NE(manager, nullptr);
    GameScene* scene = GameScene::GetCurrent();
    Minimap* minimap = scene->GetMinimap();
    minimap->Clear();
    GameObject* target = manager->AddObject<GameObject>(Transformation(XMFLOAT3(0.0f, 1.0f, 30.0f)));
    TestEnemy* dying = manager->AddObject<TestEnemy>(target);
    TestEnemy* removed = manager->AddObject<TestEnemy>(target);
    dying->SetPosition(20.0f, 1.0f, 20.0f);
    removed->SetPosition(-20.0f, 1.0f, 20.0f);
    RunGameFrames(1, 0.0f);

    dying->SetMinimap(minimap);
    removed->SetMinimap(minimap);
    EXPECT_EQ(minimap->GetEnemies(), (std::vector<GameObject*>{dying, removed}));
    dying->Kill(XMFLOAT3(20.0f, 1.0f, 21.0f), 1.0f);
    EXPECT_EQ(minimap->GetEnemies(), (std::vector<GameObject*>{removed}));
    removed->Destroy();
    EXPECT_TRUE(minimap->GetEnemies().empty());

    dying->Destroy();
    target->Destroy();
    FlushFrameEnd();
    FlushFrameEnd();
}
