// The meter bar's fill, the skill icon's cooldown cover and the hit indicators, on the game's HUD
// layer.
#include "GameTestEnvironment.h"

#include "game/BarGUI.h"
#include "game/GUISkill.h"
#include "game/GameScene.h"
#include "game/HitIndicator.h"
#include "game/Player.h"
#include "scene/Camera.h"
#include "scene/GUILayer.h"
#include "scene/GUITexture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace DirectX;

namespace
{
// Each test reuses the scene loaded once per process. The HUD layer's size is the divisor that
// turns unit offsets into relative positions, so it must be positive.
class HudWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene = StartGameScene();
        ASSERT_NE(scene, nullptr);
        layer = scene->GetHUDLayer();
        size = layer->GetSize();
        ASSERT_GT(size.x, 0.0f);
        ASSERT_GT(size.y, 0.0f);
    }

    GameScene* scene = nullptr;
    GUILayer* layer = nullptr;
    XMFLOAT2 size{0.0f, 0.0f};
};

// One row of the bar table; the name becomes the test's name.
struct BarCase
{
    const char* name;
    float value;
    int expectedLength;   // pixels of a 400-pixel bar
};

// gtest prints the case by its name instead of its raw bytes.
void PrintTo(const BarCase& c, std::ostream* os)
{
    *os << c.name;
}

class BarFill : public HudWidgetTest, public ::testing::WithParamInterface<BarCase>
{
};

// A 400 x 30 bar at relative (0.5, 0.05): the fill keeps its left (bottom) edge where the bar
// begins, so its centre moves by the missing length over the layer's width (height), halved.
TEST_P(BarFill, FillLengthAndCentreFollowTheValue)
{
    const BarCase& c = GetParam();
    // Width 400, height 30 and border 5. With the last argument 0 the fill's length runs along x;
    // with 1, as below, it runs along y.
    BarGUI horizontal(layer, XMFLOAT2(0.5f, 0.05f), 400, 30, 5, 0);
    // SetValue returns the fill's new centre along the bar's axis as a relative position.
    const float x = horizontal.SetValue(c.value);
    EXPECT_EQ(horizontal.GetFill()->size.x, static_cast<float>(c.expectedLength));
    EXPECT_EQ(horizontal.GetFill()->size.y, 30.0f);
    // For "Half" on a 1920-unit layer, 200 units are missing, so x = 0.5 - 200 / 1920 * 0.5 ≈
    // 0.4479.
    EXPECT_FLOAT_EQ(x, 0.5f - (400.0f - c.expectedLength) / size.x * 0.5f);
    EXPECT_EQ(horizontal.GetFill()->position.x, x);
    // The border is 400 + 2 * 5 by 30 + 2 * 5.
    EXPECT_EQ(horizontal.GetBorder()->size.x, 410.0f);
    EXPECT_EQ(horizontal.GetBorder()->size.y, 40.0f);

    BarGUI vertical(layer, XMFLOAT2(0.1f, 0.5f), 30, 400, 5, 1);
    const float y = vertical.SetValue(c.value);
    EXPECT_EQ(vertical.GetFill()->size.y, static_cast<float>(c.expectedLength));
    EXPECT_EQ(vertical.GetFill()->size.x, 30.0f);
    EXPECT_FLOAT_EQ(y, 0.5f - (400.0f - c.expectedLength) / size.y * 0.5f);
    // Only the fill's y moves on a vertical bar; its x stays at the relative 0.1.
    EXPECT_EQ(vertical.GetFill()->position.x, 0.1f);
}

// Values are clamped to 0..1, and NaN counts as empty. The length is truncated, not rounded:
// 0.0749 * 400 = 29.96 gives 29.
INSTANTIATE_TEST_SUITE_P(Table, BarFill,
                         ::testing::Values(BarCase{"BelowZeroIsEmpty", -0.2f, 0}, BarCase{"Zero", 0.0f, 0},
                                           BarCase{"Half", 0.5f, 200}, BarCase{"TruncatedToWholePixels", 0.0749f, 29},
                                           BarCase{"Full", 1.0f, 400}, BarCase{"AboveOneIsFull", 1.5f, 400},
                                           BarCase{"NotANumberIsEmpty", std::nanf(""), 0}),
                         [](const ::testing::TestParamInfo<BarCase>& info) { return std::string(info.param.name); });

// 0.5 - 200 / 1600 * 0.5 = 0.4375. That value is exact in binary, so EXPECT_EQ can compare it.
TEST_F(HudWidgetTest, HalfBarOnA1600PixelLayerSitsAtTheWorkedPosition)
{
    // A layer in the test window's pixels (1600 x 900 in the test configuration) on the scene's
    // camera, beside the HUD layer (whose layout units are the 1920 x 1080 design's).
    Camera* camera = scene->GetCamera();
    // The scope below destroys the bar before its layer is taken off the camera. Removing the
    // layer keeps the shared scene as it was for later tests.
    GUILayer* pixels = camera->AddComponent<GUILayer>();
    ASSERT_EQ(pixels->GetSize().x, 1600.0f);
    {
        BarGUI bar(pixels, XMFLOAT2(0.5f, 0.05f), 400, 30, 5, 0);
        EXPECT_EQ(bar.SetValue(0.5f), 0.4375f);
    }
    camera->RemoveComponent(pixels);
}

struct SkillCase
{
    const char* name;
    float timer;
    float cooldown;
    float expectedCover;   // share of the icon's height
    bool markerShown;
};

void PrintTo(const SkillCase& c, std::ostream* os)
{
    *os << c.name;
}

class SkillCover : public HudWidgetTest, public ::testing::WithParamInterface<SkillCase>
{
};

TEST_P(SkillCover, CoverShrinksWithTheCooldownAndTheMarkerShowsWhenReady)
{
    const SkillCase& c = GetParam();
    // GUISkill reads the cooldown timer through this pointer, so the test's local copy drives it.
    float timer = c.timer;
    // With the last argument 1, the position is relative and the size is in units. With 0, as for
    // the second icon, both are in units, so the cover's shift is not divided by the layer's
    // height.
    GUISkill relative(layer, XMFLOAT2(0.1f, 0.1f), XMFLOAT2(100.0f, 100.0f), L"E", L"RedRectangle.png", &timer,
                      c.cooldown, 1);
    relative.SetCenterIndicator(XMFLOAT2(0.0f, 60.0f), L"WhiteCircle.png");
    relative.Update();
    const GUITexture* cover = relative.GetOverlay();
    // The zero-cooldown rows must not produce NaN from dividing the timer by the cooldown.
    EXPECT_FALSE(std::isnan(cover->size.y));
    // For "HalfWay", 5 / 10 gives a 50-unit cover. Keeping its bottom edge in place, its centre
    // sits 50 units lower, divided by the layer height and halved.
    EXPECT_FLOAT_EQ(cover->size.y, c.expectedCover * 100.0f);
    EXPECT_FLOAT_EQ(cover->position.y, 0.1f - (100.0f - c.expectedCover * 100.0f) / size.y * 0.5f);
    EXPECT_EQ(relative.GetCenterMarker()->IsVisible(), c.markerShown);
    // The marker's height comes out as 0.5 plus the 60-unit offset over the layer's height,
    // whatever the icon's own position.
    EXPECT_FLOAT_EQ(relative.GetCenterMarker()->position.y, 60.0f / size.y + 0.5f);

    GUISkill pixels(layer, XMFLOAT2(200.0f, 150.0f), XMFLOAT2(80.0f, 80.0f), L"Q", L"RedRectangle.png", &timer,
                    c.cooldown, 0);
    pixels.Update();
    EXPECT_FLOAT_EQ(pixels.GetOverlay()->size.y, c.expectedCover * 80.0f);
    EXPECT_FLOAT_EQ(pixels.GetOverlay()->position.y, 150.0f - (80.0f - c.expectedCover * 80.0f) * 0.5f);
}

// The cover is the timer's share of the cooldown. With a zero cooldown, any positive timer gives a
// full cover and zero or less gives none. The marker shows only once the timer is below zero, not
// at zero.
INSTANTIATE_TEST_SUITE_P(Table, SkillCover,
                         ::testing::Values(SkillCase{"JustUsed", 10.0f, 10.0f, 1.0f, false},
                                           SkillCase{"HalfWay", 5.0f, 10.0f, 0.5f, false},
                                           SkillCase{"ReadyAtZeroWithoutMarker", 0.0f, 10.0f, 0.0f, false},
                                           SkillCase{"BelowZeroShowsMarker", -0.5f, 10.0f, 0.0f, true},
                                           SkillCase{"ZeroCooldownReady", 0.0f, 0.0f, 0.0f, false},
                                           SkillCase{"ZeroCooldownBelowZero", -1.0f, 0.0f, 0.0f, true},
                                           SkillCase{"ZeroCooldownRunning", 0.5f, 0.0f, 1.0f, false}),
                         [](const ::testing::TestParamInfo<SkillCase>& info) { return std::string(info.param.name); });

// Flash(1.5) fades in over 15% of the duration (0.225 s) and out over 60% (0.9 s).
TEST_F(HudWidgetTest, FlashShowsTheIndicatorWithFadesShareOfItsDuration)
{
    Player* player = scene->GetPlayer();
    GUITexture* image = player->GetLeftIndicator()->GetImage();
    player->GetLeftIndicator()->Reset();
    EXPECT_FALSE(image->IsVisible());
    player->GetLeftIndicator()->Flash(1.5f);
    EXPECT_TRUE(image->IsVisible());
    EXPECT_FLOAT_EQ(image->lifetime, 1.5f);
    EXPECT_FLOAT_EQ(image->fadeInTime, 0.225f);
    EXPECT_FLOAT_EQ(image->fadeOutTime, 0.9f);
    image->Update(1.0f);
    player->GetLeftIndicator()->Flash(1.5f);   // a second flash adds what the first had run
    EXPECT_FLOAT_EQ(image->lifetime, 2.5f);
    EXPECT_EQ(image->elapsed, 0.0f);
    // 2.6 s passes the 2.5 s lifetime, so the image is hidden again.
    image->Update(2.6f);
    EXPECT_FALSE(image->IsVisible());
}

// One hit: where the attacker stands, the player's action, the three indicators expected and the
// points expected to be lost.
struct HitCase
{
    const char* name;
    XMFLOAT3 attacker;   // relative to the player, which faces +z
    int32_t action;
    bool left;
    bool right;
    bool back;
    float cost;
};

void PrintTo(const HitCase& c, std::ostream* os)
{
    *os << c.name;
}

class HitFromSide : public HudWidgetTest, public ::testing::WithParamInterface<HitCase>
{
};

TEST_P(HitFromSide, IndicatorsAndCostFollowTheAttackersDirection)
{
    const HitCase& c = GetParam();
    // The hit is taken while playing. The 20 points leave room for a 3-point cost to show up as a
    // drop.
    EnterState(GameScene::kStatePlaying);
    Player* player = scene->GetPlayer();
    player->AddPoints(20.0f);
    player->SetActionState(c.action);
    const float before = player->GetPoints();
    const XMFLOAT3 at = player->GetWorldPosition();
    player->TakeHit(XMFLOAT3(at.x + c.attacker.x, at.y + c.attacker.y, at.z + c.attacker.z));
    EXPECT_EQ(player->GetLeftIndicator()->GetImage()->IsVisible(), c.left);
    EXPECT_EQ(player->GetRightIndicator()->GetImage()->IsVisible(), c.right);
    EXPECT_EQ(player->GetBackIndicator()->GetImage()->IsVisible(), c.back);
    EXPECT_EQ(before - player->GetPoints(), c.cost);
    // The scene is shared, so the player goes back to idle before the next case.
    player->SetActionState(Player::kActionIdle);
}

// An attacker straight ahead lights only the left indicator. A level attacker on the right, or one
// at the same spot, also counts as behind. During a dash or a whirl the hit shows nothing and
// costs nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, HitFromSide,
    ::testing::Values(HitCase{"StraightAheadLeftOnly", {0, 0, 5}, Player::kActionIdle, true, false, false, 3.0f},
                      HitCase{"FromTheRight", {4, 1, 1}, Player::kActionIdle, false, true, false, 3.0f},
                      HitCase{"FromBehindLeft", {-1, 0, -4}, Player::kActionIdle, true, false, true, 3.0f},
                      HitCase{"LevelOnTheRightCountsAsBehind", {3, 0, 0}, Player::kActionIdle, false, true, true, 3.0f},
                      HitCase{"SameSpotIsLeftAndBehind", {0, 2, 0}, Player::kActionIdle, true, false, true, 3.0f},
                      HitCase{"DuringDashNothing", {0, 0, 5}, Player::kActionDash, false, false, false, 0.0f},
                      HitCase{"DuringWhirlNothing", {0, 0, -5}, Player::kActionWhirl, false, false, false, 0.0f}),
    [](const ::testing::TestParamInfo<HitCase>& info) { return std::string(info.param.name); });
}   // namespace
