/*
 * Reads the look speed and mouse catching from the configuration once and applies the catch on
 * Start. Each Update feeds the input manager's relative mouse movement, scaled by the game's time
 * scale, into the view's yaw and pitch. Without an input manager or a view nothing turns.
 */
#include "game/MouseLook.h"

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/InputManager.h"
#include "core/MyTime.h"
#include "scene/FirstPersonCamera.h"

namespace
{
constexpr float kDefaultLookSpeed = 1.5f;
constexpr float kPi = 3.14159265f;
}   // namespace

MouseLook::MouseLook(Camera* camera, FirstPersonCamera* view)
    : CameraComponent(camera), view(view), lookSpeed(Configuration::GetFloat("Control.Lookspeed", kDefaultLookSpeed)),
      catchMouse(Configuration::GetBool("Control.CatchMouse", false))
{
}

void MouseLook::Start()
{
    if (InputManager* input = Application::GetInputManager())
        input->SetCatchMouse(catchMouse);
}

void MouseLook::Update()
{
    InputManager* input = Application::GetInputManager();
    if (!input)
        return;
    Look(input->GetRelativeMouseMovement(), MyTime::Instance()->timeScale);
}

void MouseLook::Look(const DirectX::XMFLOAT2& relativeMovement, float timeScale)
{
    if (!view)
        return;
    // A movement across the whole window turns by lookSpeed × π radians; with the default 1.5 that
    // is about 4.71 radians.
    const float radiansPerWindow = lookSpeed * kPi;
    const float yaw = relativeMovement.x * timeScale * radiansPerWindow;
    // Screen y grows downwards: moving the mouse down looks down, away from straight up.
    const float pitch = relativeMovement.y * timeScale * radiansPerWindow;
    if (yaw != 0.0f)
        view->Yaw(yaw);
    if (pitch != 0.0f)
        view->Pitch(pitch);
}
