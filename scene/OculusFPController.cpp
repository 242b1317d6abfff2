#include "scene/OculusFPController.h"

#include "core/Application.h"
#include "core/Debug.h"
#include "core/MathHelpers.h"
#include "core/Window.h"
#include "graphics/D3DClass.h"
#include "scene/FirstPersonCamera.h"

#include <cmath>

using namespace DirectX;

namespace
{
// Where the scaled-down window is placed, screen pixels.
constexpr int kFramedWindowX = 30;
constexpr int kFramedWindowY = 60;

bool IsFinite(const XMFLOAT3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}   // namespace

OculusFPController::OculusFPController(ComponentOwner<Camera>* camera)
    : CameraComponent(camera), controlledCamera(dynamic_cast<FirstPersonCamera*>(GetOwner()))
{
    bindingInput = Application::GetInputManager();
    if (bindingInput)
        recenterBinding = bindingInput->AddKeyUpCallback(kRecenterKey, [this]() { Recenter(); });

    if (!session.Connect())
        return;
    SetUpWindowAndCamera();
}

OculusFPController::~OculusFPController()
{
    // The binding calls into this controller: it must not outlive it. The input manager is deleted
    // after the scene, so it still exists here whenever it held the binding.
    if (bindingInput && recenterBinding && Application::GetInputManager() == bindingInput)
        bindingInput->RemoveKeyUpCallback(kRecenterKey, recenterBinding);
    recenterBinding = nullptr;
}

void OculusFPController::SetUpWindowAndCamera()
{
    if (Window* window = Application::GetWindow())
    {
        // The eye textures fix the rendering size from now on; the window is only a mirror.
        window->DetachResolution();
        window->SetFullscreen(false);
        const XMINT2 resolution = window->GetResolution();
        window->Resize(XMINT2(resolution.x / 2, resolution.y / 2));
        window->Move(XMINT2(kFramedWindowX, kFramedWindowY));
        window->AddFrameStyle();
    }
    Debug::Log(std::string("Window was scaled down to use Oculus as Output. Resolution won't be changed anymore."));
    if (Camera* camera = GetOwner())
        camera->SetUpForDisplay(&session);
    if (controlledCamera)
        controlledCamera->SetEyeHeight(session.GetEyeHeight());
}

void OculusFPController::Recenter()
{
    if (controlledCamera)
    {
        // Through the rotation matrix and back: a drifted body orientation returns to unit length.
        const XMVECTOR body = XMQuaternionNormalize(XMLoadFloat4(&controlledCamera->GetBodyOrientation()));
        const XMVECTOR renormalised =
            XMQuaternionNormalize(XMQuaternionRotationMatrix(XMMatrixRotationQuaternion(body)));
        if (IsFinite(renormalised))
            controlledCamera->SetBodyOrientation(renormalised);
    }
    session.Recenter();
}

void OculusFPController::Start()
{
    if (session.GetSession())
        Recenter();
}

void OculusFPController::Update()
{
    if (!session.GetSession())
        return;
    const XMVECTOR body =
        controlledCamera ? XMLoadFloat4(&controlledCamera->GetBodyOrientation()) : XMQuaternionIdentity();
    session.UpdateEyePoses(body);
    Camera* camera = GetOwner();
    if (!camera)
        return;
    // A headset whose display is off is never sampled: its poses stay all zero. Such a pose must
    // not turn the camera into NaN.
    const XMVECTOR rotation = XMQuaternionNormalize(session.GetHeadRotation(body));
    if (IsFinite(rotation))
        camera->SetRotation(rotation);
    const XMFLOAT3& eye0 = session.GetEyeOffset(0);
    const XMFLOAT3& eye1 = session.GetEyeOffset(1);
    if (IsFinite(eye0) && IsFinite(eye1))
        camera->SetEyeOffsets(eye0, eye1);
}

void OculusFPController::End()
{
    if (OculusHMDSession::IsAnyOpen())
        session.Disconnect();
}

void OculusFPController::OnCameraPreRender(Camera* camera)
{
    if (session.AreEyeTexturesMade())
        session.UpdateTracking();
}

void OculusFPController::OnCameraPostRender(D3DClass* device)
{
    if (device)
        session.Submit(device, device->GetMainRenderTarget());
}
