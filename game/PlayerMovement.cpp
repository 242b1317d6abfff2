/*
 * Gathers each frame's keyboard axes, pad sticks, mouse motion and scaled time in Update, then
 * Move applies them in a fixed order: walking along the view's level heading, then gravity and the
 * terrain floor, then yaw on the body and clamped pitch on the head. Jump and Move share
 * verticalSpeed and the jumping flag. Jump sets both; Move moves the player by the speed, lowers
 * it by gravity, and clears both on touching ground. Only the full constructor binds Space to
 * Jump, and the destructor removes that binding.
 */
#include "game/PlayerMovement.h"

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/Debug.h"
#include "core/InputManager.h"
#include "core/MyTime.h"
#include "core/XBoxController.h"
#include "game/GameScene.h"
#include "game/Player.h"
#include "scene/GameObjectManager.h"
#include "world/ITerrain.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace DirectX;

namespace
{
constexpr float kRadiansPerDegree = 0.017453292f;
}   // namespace

// The Space binding captures this, so it must be removed in the destructor before the object goes
// away. Without an input manager nothing is bound.
PlayerMovement::PlayerMovement(ComponentOwner<GameObject>* owner, Player* player, float moveSpeed, float lookSpeed,
                               float forwardModifier, float backwardModifier, float strafeModifier, float playerHeight)
    : Component<GameObject>(owner), lookSpeed(lookSpeed), moveSpeed(moveSpeed), forwardModifier(forwardModifier),
      backwardModifier(backwardModifier), strafeModifier(strafeModifier), playerHeight(playerHeight), player(player)
{
    // The sign multiplies only the right stick's pitch; mouse pitch is never reversed.
    padYFactor = Configuration::GetBool("Control.XboxReverseY", false) ? -1.0f : 1.0f;
    if (InputManager* input = Application::GetInputManager())
        jumpBinding = input->AddKeyDownCallback(EngineKey::Space, [this]() { Jump(); });
}

// Binds nothing, so jumpBinding stays null and Jump runs only when called directly.
PlayerMovement::PlayerMovement(ComponentOwner<GameObject>* owner, Player* player, float moveSpeed, float lookSpeed,
                               float playerHeight)
    : Component<GameObject>(owner), lookSpeed(lookSpeed), moveSpeed(moveSpeed), playerHeight(playerHeight),
      player(player)
{
    padYFactor = Configuration::GetBool("Control.XboxReverseY", false) ? -1.0f : 1.0f;
}

PlayerMovement::~PlayerMovement()
{
    if (jumpBinding)
        if (InputManager* input = Application::GetInputManager())
            input->RemoveKeyDownCallback(EngineKey::Space, jumpBinding);
    jumpBinding = nullptr;
}

void PlayerMovement::Start()
{
    if (InputManager* input = Application::GetInputManager())
        input->SetCatchMouse(Configuration::GetBool("Control.CatchMouse", false));
    // ShowCursor lowers the Windows cursor display counter, so the cursor is hidden whatever the
    // catch setting is.
    ShowCursor(FALSE);
}

void PlayerMovement::Jump()
{
    GameScene* scene = GameScene::GetCurrent();
    // The jumping flag is cleared only when Move lands the player, so pressing Space again in the
    // air does nothing.
    if (!scene || scene->GetState() != GameScene::kStatePlaying || jumping)
        return;
    // With the defaults, sqrt(0.20387 * 1.2) * 9.81 ≈ 4.85 upward per second at take-off.
    jumping = true;
    // The take-off speed that reaches the jump height: sqrt(2 h / g) * g = sqrt(2 g h).
    verticalSpeed = std::sqrt(twoOverGravity * jumpHeight) * gravity;
}

void PlayerMovement::Update()
{
    // Action states beyond the sword swing freeze walking, gravity and looking alike. Move repeats
    // the check, so direct calls obey it too.
    if (!player || player->GetActionState() > Player::kActionSwordSwing)
        return;
    // Defaults are zero input, no pad and a time scale of 1, so without an input manager Move
    // still applies gravity.
    Input frame;
    if (InputManager* input = Application::GetInputManager())
    {
        // Polled by the input manager at the frame's start; read here, never polled again.
        if (std::shared_ptr<GameIO::XBoxController> pad = input->GetXBoxController())
        {
            frame.hasPad = true;
            frame.leftStick = pad->leftStick;
            frame.rightStick = pad->rightStick;
        }
        frame.strafe = input->GetAxis("Horizontal");
        frame.forward = input->GetAxis("Vertical");
        frame.mouse = input->GetRelativeMouseMovement();
    }
    MyTime* time = MyTime::Instance();
    // Mouse movement is already a per-frame amount, so it is scaled by the time scale only; the
    // sticks are rates and use dt.
    frame.timeScale = time->timeScale;
    frame.dt = static_cast<float>(time->deltaTime);
    Move(frame);
}

void PlayerMovement::Move(const Input& frame)
{
    if (!player || player->GetActionState() > Player::kActionSwordSwing)
        return;
    const float dt = frame.dt;
    const float step = dt * moveSpeed;

    float strafe = frame.strafe;
    float forward = frame.forward;
    // Keyboard wins; the left stick is read only when both axes are zero. Only keyboard diagonals
    // are scaled: W+D gives 0.707 on each axis, a length of 1.
    if (frame.hasPad && std::fabs(strafe) + std::fabs(forward) == 0.0f)
    {
        strafe = frame.leftStick.x;
        forward = frame.leftStick.y;
    }
    else if (strafe != 0.0f && forward != 0.0f)
    {
        strafe *= kDiagonalFactor;
        forward *= kDiagonalFactor;
    }

    // The head's rotation includes pitch, which is why the forward vector is flattened below.
    GameObject* head = player->GetHead();
    const XMVECTOR headRotation =
        head ? XMLoadFloat4(&head->GetWorldRotation()) : XMLoadFloat4(&player->GetWorldRotation());
    XMFLOAT3 f;
    XMFLOAT3 r;
    XMStoreFloat3(&f, XMVector3Normalize(XMVector3Rotate(XMVectorSet(0, 0, 1, 0), headRotation)));
    XMStoreFloat3(&r, XMVector3Normalize(XMVector3Rotate(XMVectorSet(1, 0, 0, 0), headRotation)));

    if (std::fabs(strafe) + std::fabs(forward) == 0.0f)
    {
        player->SetMoving(false);
    }
    else
    {
        player->SetMoving(true);
        // Zero never reaches here alone, so negative means backward. With the defaults at dt 0.02,
        // S moves -1 * 0.5 * 0.02 * 5 = 0.05 back.
        forward *= forward > 0.0f ? forwardModifier : backwardModifier;
        strafe *= strafeModifier;
        // Walking follows the view's heading, never its pitch.
        XMVECTOR flat = XMVectorSet(f.x, 0.0f, f.z, 0.0f);
        // A view straight up or down leaves no heading. Skipping the normalise avoids dividing by
        // zero, and the forward step is then zero.
        if (XMVectorGetX(XMVector3LengthSq(flat)) > 0.0f)
            flat = XMVector3Normalize(flat);
        player->Translate(XMVectorScale(flat, forward * step));
        player->Translate(XMVectorScale(XMLoadFloat3(&r), strafe * step));
    }

    // Gravity, and the ground at the terrain height plus half the player's height.
    const XMFLOAT3 p = player->GetWorldPosition();
    // The position uses the speed from before this frame's gravity. At 4.85 and dt 0.02 the player
    // rises 0.097 while the speed drops to about 4.65.
    float newY = p.y + verticalSpeed * dt;
    verticalSpeed -= dt * gravity;
    GameObjectManager* manager = Application::GetGameObjectManager();
    ITerrain* terrain = manager ? manager->GetTerrain() : nullptr;
    // Without a terrain the ground is height 0.
    const float groundHeight = terrain ? terrain->GetHeight(p.x, p.z) : 0.0f;
    const float ground = groundHeight + playerHeight * 0.5f;
    // On the ground the speed is zeroed every frame, so standing still never builds up falling
    // speed.
    if (ground > newY)
    {
        newY = ground;
        jumping = false;
        verticalSpeed = 0.0f;
    }
    player->SetPosition(p.x, newY, p.z);

    // Look.
    float yawInput = frame.mouse.x * frame.timeScale;
    float pitchInput = frame.mouse.y * frame.timeScale;
    if (frame.hasPad && std::fabs(yawInput) + std::fabs(pitchInput) == 0.0f)
    {
        // At dt 0.02, full deflection gives 1 * 0.01745 * 0.02 * 25 ≈ 0.0087 rad; times the look
        // factor of 1.5π this is about 0.041 rad.
        yawInput = frame.rightStick.x * kRadiansPerDegree * dt * kStickDegreesPerSecond;
        pitchInput = frame.rightStick.y * kRadiansPerDegree * dt * kStickDegreesPerSecond * padYFactor;
    }
    const float k = lookSpeed * XM_PI;
    float pitch = pitchInput * k;
    const float yaw = yawInput * k;
    // f.y is a cosine; rounding can put it a hair outside [-1, 1], where acos has no answer.
    const float angleFromUp = std::acos(std::clamp(f.y, -1.0f, 1.0f));
    // Keeps the angle from straight up within the limits. For example, at 0.10 with a pitch of
    // -0.05, the sum 0.05 is below 0.0873, so the pitch becomes -0.0127.
    if (angleFromUp + pitch < minimumPitch)
        pitch = minimumPitch - angleFromUp;
    else if (angleFromUp + pitch > maximumPitch)
        pitch = maximumPitch - angleFromUp;
    // Yaw turns the whole body; pitch turns only the head, so without a head the pitch is dropped.
    if (yaw != 0.0f)
        player->Rotate(XMQuaternionRotationRollPitchYaw(0.0f, yaw, 0.0f));
    if (head && pitch != 0.0f)
        head->Rotate(XMQuaternionRotationRollPitchYaw(pitch, 0.0f, 0.0f));
    // Logs only on a change of view.
    if (yaw != 0.0f || pitch != 0.0f)
        LogView();
}

void PlayerMovement::LogView()
{
    GameObject* head = player->GetHead();
    const XMVECTOR rotation =
        head ? XMLoadFloat4(&head->GetWorldRotation()) : XMLoadFloat4(&player->GetWorldRotation());
    XMFLOAT3 view;
    XMStoreFloat3(&view, XMVector3Rotate(XMVectorSet(0, 0, 1, 0), rotation));
    char text[96];
    // A heading of 0 is along +z and 90 along +x; snprintf cuts the text to the 96-byte buffer.
    std::snprintf(text, sizeof(text), "View heading %.1f degrees, %.1f degrees from straight up",
                  std::atan2(view.x, view.z) / kRadiansPerDegree,
                  std::acos(std::clamp(view.y, -1.0f, 1.0f)) / kRadiansPerDegree);
    // Once per timed-log span at most, whatever the frame rate.
    Debug::AddTimedLog("PlayerView", text);
}
