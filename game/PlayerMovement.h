#pragma once
// Walks, turns and jumps the player: keyboard axes or the pad's left stick move it over the floor,
// the mouse or the right stick turn the body (yaw) and tilt the head (pitch, limited short of
// straight up and down), Space jumps, and gravity keeps it on the terrain. The player makes it.

#include "scene/Component.h"

#include "platform/math/XMath.h"

#include <functional>

class GameObject;
class Player;

class PlayerMovement : public Component<GameObject>
{
public:
    // Largest and smallest angle between the view direction and straight up (160 and 5 degrees).
    static constexpr float kMaximumPitch = 2.7925267f;
    static constexpr float kMinimumPitch = 0.08726646f;
    static constexpr float kJumpHeight = 1.2f;
    static constexpr float kGravity = 9.81f;
    static constexpr float kTwoOverGravity = 0.20387359f;
    // Both keyboard axes at once move along the diagonal at the speed of one.
    static constexpr float kDiagonalFactor = 0.70710677f;
    // Full right-stick deflection turns by 25 degrees per second before the look speed.
    static constexpr float kStickDegreesPerSecond = 25.0f;

    // Reads "Control.XboxReverseY" and binds Space to Jump. The pad is the input manager's, read
    // every update (the input manager polls it once per frame).
    PlayerMovement(ComponentOwner<GameObject>* owner, Player* player, float moveSpeed, float lookSpeed,
                   float forwardModifier, float backwardModifier, float strafeModifier, float playerHeight);
    // Modifiers 1.0, 0.5 and 0.8 and no jump binding.
    PlayerMovement(ComponentOwner<GameObject>* owner, Player* player, float moveSpeed, float lookSpeed,
                   float playerHeight);
    // Unbinds Space.
    ~PlayerMovement() override;

    // Cursor catching from "Control.CatchMouse"; the cursor is hidden either way.
    void Start() override;
    // Walk, fall and look by this frame's input and scaled time.
    void Update() override;
    // Leaves the ground in a running round when not already in the air.
    void Jump();

    // The frame's input, as Update reads it from the input manager and the pad.
    struct Input
    {
        float strafe = 0.0f;    // "Horizontal": D +1, A -1
        float forward = 0.0f;   // "Vertical": W +1, S -1
        DirectX::XMFLOAT2 leftStick{0.0f, 0.0f};
        DirectX::XMFLOAT2 rightStick{0.0f, 0.0f};
        bool hasPad = false;
        DirectX::XMFLOAT2 mouse{0.0f, 0.0f};   // movement as a fraction of the window
        float timeScale = 1.0f;
        float dt = 0.0f;   // scaled frame time, seconds
    };
    // One update with the given input (Update gathers it and calls this).
    void Move(const Input& input);

    bool IsJumping() const { return jumping; }
    float GetVerticalSpeed() const { return verticalSpeed; }
    float GetMoveSpeed() const { return moveSpeed; }
    float GetLookSpeed() const { return lookSpeed; }

private:
    // The view's heading and tilt as a timed log line (shown once per log span).
    void LogView();

    float padYFactor = 1.0f;
    float lookSpeed = 1.5f;
    float moveSpeed = 5.0f;
    float forwardModifier = 1.0f;
    float backwardModifier = 0.5f;
    float strafeModifier = 0.8f;
    float maximumPitch = kMaximumPitch;
    float minimumPitch = kMinimumPitch;
    float playerHeight = 2.0f;
    bool jumping = false;
    float jumpHeight = kJumpHeight;
    float verticalSpeed = 0.0f;
    float gravity = kGravity;
    float twoOverGravity = kTwoOverGravity;
    Player* player = nullptr;
    std::function<void()>* jumpBinding = nullptr;
};
