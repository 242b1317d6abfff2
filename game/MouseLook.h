#pragma once
// Turns the first-person camera with the mouse: horizontal movement yaws about the world's vertical
// axis, vertical movement pitches (within the camera's own limits). Movement is read as a fraction
// of the window size, so the turn rate does not depend on the resolution; a time scale of 0 (paused
// game) freezes the view.

#include "scene/CameraComponent.h"

#include "platform/math/XMath.h"

class FirstPersonCamera;

class MouseLook : public CameraComponent
{
public:
    // Reads "Control.Lookspeed" (default 1.5) and "Control.CatchMouse" (default false).
    MouseLook(Camera* camera, FirstPersonCamera* view);

    // Keeps the cursor in the window when "Control.CatchMouse" is set.
    void Start() override;
    // Turns the view by this frame's relative mouse movement.
    void Update() override;

    // One turn: a movement across the whole window (1.0) at time scale 1 turns by look speed x pi.
    void Look(const DirectX::XMFLOAT2& relativeMovement, float timeScale);

    float GetLookSpeed() const { return lookSpeed; }

private:
    FirstPersonCamera* view = nullptr;
    float lookSpeed = 1.5f;
    bool catchMouse = false;
};
