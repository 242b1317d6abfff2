// Walking, looking and jumping on a table of inputs, one update each, on the game's own player
// standing on the floor at height 0 ("Camera.PlayerHeight" 2: the origin rests at 1).
#include "GameTestEnvironment.h"

#include "core/XBoxController.h"
#include "game/GameScene.h"
#include "game/Player.h"
#include "game/PlayerMovement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

using namespace DirectX;

namespace
{
constexpr float kDegree = XM_PI / 180.0f;
constexpr float kTolerance = 1e-5f;

class PlayerMovementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GameScene* scene = StartGameScene();
        ASSERT_NE(scene, nullptr);
        player = scene->GetPlayer();
        movement = player->GetMovement();
        ASSERT_NE(movement, nullptr);
        EnterState(GameScene::kStateNameEntry);
        player->Reset();
        ASSERT_EQ(player->GetWorldPosition().y, 1.0f);
    }

    // The view direction: the head's forward axis in the world.
    XMFLOAT3 View()
    {
        XMFLOAT3 view;
        XMStoreFloat3(&view,
                      XMVector3Rotate(XMVectorSet(0, 0, 1, 0), XMLoadFloat4(&player->GetHead()->GetWorldRotation())));
        return view;
    }
    float AngleFromUp() { return std::acos(std::fmax(-1.0f, std::fmin(1.0f, View().y))); }
    float Heading()
    {
        const XMFLOAT3 v = View();
        return std::atan2(v.x, v.z);
    }

    Player* player = nullptr;
    PlayerMovement* movement = nullptr;
};

// Every table's case carries a name: it names the case and is what a failure prints of it.
template <class Case, class = decltype(Case::name)> std::ostream& operator<<(std::ostream& os, const Case& c)
{
    return os << c.name;
}

// A table of named cases on the player's movement.
template <class Case> class MovementTable : public PlayerMovementTest, public ::testing::WithParamInterface<Case>
{
};

struct WalkCase
{
    const char* name;
    float strafe;
    float forward;
    bool pad;
    XMFLOAT2 leftStick;
    float dt;
    XMFLOAT3 expectedOffset;   // hand-computed: move speed 5, modifiers 1.0 / 0.5 / 0.8
    bool moving;
};

using PlayerWalks = MovementTable<WalkCase>;

TEST_P(PlayerWalks, OneUpdateMovesByTheTable)
{
    const WalkCase& c = GetParam();
    PlayerMovement::Input input;
    input.strafe = c.strafe;
    input.forward = c.forward;
    input.hasPad = c.pad;
    input.leftStick = c.leftStick;
    input.dt = c.dt;
    const XMFLOAT3 before = player->GetWorldPosition();
    movement->Move(input);
    const XMFLOAT3 after = player->GetWorldPosition();
    EXPECT_NEAR(after.x - before.x, c.expectedOffset.x, kTolerance);
    EXPECT_NEAR(after.y - before.y, c.expectedOffset.y, kTolerance);
    EXPECT_NEAR(after.z - before.z, c.expectedOffset.z, kTolerance);
    EXPECT_EQ(player->IsMoving(), c.moving);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlayerWalks,
    ::testing::Values(
        WalkCase{"Forward", 0.0f, 1.0f, false, {0, 0}, 0.1f, {0.0f, 0.0f, 0.5f}, true},
        WalkCase{"Backward", 0.0f, -1.0f, false, {0, 0}, 0.1f, {0.0f, 0.0f, -0.25f}, true},
        WalkCase{"Right", 1.0f, 0.0f, false, {0, 0}, 0.1f, {0.4f, 0.0f, 0.0f}, true},
        WalkCase{"Left", -1.0f, 0.0f, false, {0, 0}, 0.1f, {-0.4f, 0.0f, 0.0f}, true},
        WalkCase{"ForwardRightDiagonal", 1.0f, 1.0f, false, {0, 0}, 0.1f, {0.28284271f, 0.0f, 0.35355339f}, true},
        WalkCase{"PadStickWhenKeysIdle", 0.0f, 0.0f, true, {0.5f, 1.0f}, 0.1f, {0.2f, 0.0f, 0.5f}, true},
        WalkCase{"KeysWinOverStick", 0.0f, -1.0f, true, {1.0f, 1.0f}, 0.1f, {0.0f, 0.0f, -0.25f}, true},
        WalkCase{"NoInputStands", 0.0f, 0.0f, false, {0, 0}, 0.1f, {0.0f, 0.0f, 0.0f}, false},
        WalkCase{"FrozenTimeStands", 0.0f, 1.0f, false, {0, 0}, 0.0f, {0.0f, 0.0f, 0.0f}, true}),
    ::testing::PrintToStringParamName());

TEST_F(PlayerMovementTest, WalkingFollowsTheHeadingButNotThePitch)
{
    PlayerMovement::Input look;
    look.timeScale = 1.0f;
    look.mouse = XMFLOAT2(0.5f / 1.5f, 0.1f);   // a quarter turn right, and a look down
    movement->Move(look);
    EXPECT_NEAR(Heading(), 0.5f * XM_PI, kTolerance);

    PlayerMovement::Input walk;
    walk.forward = 1.0f;
    walk.dt = 0.2f;
    const XMFLOAT3 before = player->GetWorldPosition();
    movement->Move(walk);
    const XMFLOAT3 after = player->GetWorldPosition();
    EXPECT_NEAR(after.x - before.x, 1.0f, kTolerance);
    EXPECT_NEAR(after.z - before.z, 0.0f, kTolerance);
    EXPECT_EQ(after.y, 1.0f);
}

struct LookCase
{
    const char* name;
    XMFLOAT2 mouse;   // fraction of the window
    float timeScale;
    float expectedHeading;
    float expectedAngleFromUp;
};

using PlayerLooks = MovementTable<LookCase>;

// Look speed 1.5: a movement of a whole window turns by 1.5 pi.
TEST_P(PlayerLooks, MouseTurnsBodyAndTiltsHeadWithinLimits)
{
    const LookCase& c = GetParam();
    PlayerMovement::Input input;
    input.mouse = c.mouse;
    input.timeScale = c.timeScale;
    input.dt = 0.016f * c.timeScale;
    movement->Move(input);
    EXPECT_NEAR(Heading(), c.expectedHeading, 1e-4f);
    EXPECT_NEAR(AngleFromUp(), c.expectedAngleFromUp, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlayerLooks,
    ::testing::Values(LookCase{"RightByATenth", {0.1f, 0.0f}, 1.0f, 0.15f * XM_PI, 90.0f * kDegree},
                      LookCase{"LeftAtHalfSpeed", {-0.1f, 0.0f}, 0.5f, -0.075f * XM_PI, 90.0f * kDegree},
                      LookCase{"FrozenTimeDoesNotTurn", {0.3f, 0.2f}, 0.0f, 0.0f, 90.0f * kDegree},
                      LookCase{"DownBy27Degrees", {0.0f, 0.1f}, 1.0f, 0.0f, 117.0f * kDegree},
                      LookCase{"DownStopsAt160FromUp", {0.0f, 0.5f}, 1.0f, 0.0f, 160.0f * kDegree},
                      LookCase{"UpStopsAt5FromUp", {0.0f, -0.5f}, 1.0f, 0.0f, 5.0f * kDegree}),
    ::testing::PrintToStringParamName());

TEST_F(PlayerMovementTest, PadRightStickTurns25DegreesPerSecondBeforeTheLookSpeed)
{
    PlayerMovement::Input input;
    input.hasPad = true;
    input.rightStick = XMFLOAT2(1.0f, 0.0f);
    input.timeScale = 1.0f;
    input.dt = 0.2f;
    movement->Move(input);
    // 25 degrees per second x 0.2 s x look speed 1.5 x pi.
    EXPECT_NEAR(Heading(), 25.0f * kDegree * 0.2f * 1.5f * XM_PI, 1e-4f);
}

TEST_F(PlayerMovementTest, JumpRisesAndLandsAtTerrainHeightPlusHalfThePlayerHeight)
{
    movement->Jump();   // not in a running round: nothing
    EXPECT_FALSE(movement->IsJumping());

    EnterState(GameScene::kStatePlaying);
    player->Reset();
    movement->Jump();
    ASSERT_TRUE(movement->IsJumping());
    EXPECT_NEAR(movement->GetVerticalSpeed(), std::sqrt(2.0f * 1.2f * 9.81f), 1e-4f);
    movement->Jump();   // in the air: no second take-off
    EXPECT_NEAR(movement->GetVerticalSpeed(), 4.8522158f, 1e-4f);

    PlayerMovement::Input input;
    input.dt = 0.01f;
    float highest = 0.0f;
    int frames = 0;
    while (movement->IsJumping() && frames < 1000)
    {
        movement->Move(input);
        highest = std::fmax(highest, player->GetWorldPosition().y);
        ++frames;
    }
    EXPECT_FALSE(movement->IsJumping());
    // Apex 1.2 above the origin's resting height, within one step's travel.
    EXPECT_NEAR(highest, 1.0f + 1.2f, 0.05f);
    EXPECT_EQ(player->GetWorldPosition().y, 1.0f);
    EXPECT_EQ(movement->GetVerticalSpeed(), 0.0f);
    // About 2 v / g = 0.99 s in the air.
    EXPECT_NEAR(frames * 0.01f, 0.99f, 0.03f);

    // Nothing below the ground: a player put under the floor stands on it after one update.
    player->SetPosition(0.0f, -3.0f, 0.0f);
    movement->Move(input);
    EXPECT_EQ(player->GetWorldPosition().y, 1.0f);
}

TEST_F(PlayerMovementTest, WhirlAndDashFreezeMovementLookAndGravity)
{
    player->SetPosition(0.0f, 3.0f, 0.0f);
    for (int action : {Player::kActionWhirl, Player::kActionDash})
    {
        player->SetActionState(action);
        PlayerMovement::Input input;
        input.forward = 1.0f;
        input.mouse = XMFLOAT2(0.2f, 0.1f);
        input.timeScale = 1.0f;
        input.dt = 0.1f;
        movement->Move(input);
        const XMFLOAT3 position = player->GetWorldPosition();
        EXPECT_EQ(position.y, 3.0f);
        EXPECT_EQ(position.z, 0.0f);
        EXPECT_EQ(Heading(), 0.0f);
    }
    player->SetActionState(Player::kActionIdle);
}
}   // namespace
