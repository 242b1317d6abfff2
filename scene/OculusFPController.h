#pragma once
// The first-person camera worn as a head-mounted display. The controller owns one display session
// and connects it when it is built: with a headset, the window is scaled down and framed and stops
// following size changes with its resolution, and the camera renders both eyes into the session's
// textures. Every frame it samples the head tracking, turns it into the camera's rotation and eye
// offsets, and submits the rendered eyes. Releasing V recentres the tracking. Without a headset the
// session reports it and the camera stays a single-eye camera on the window.
#include "core/InputManager.h"
#include "scene/CameraComponent.h"
#include "scene/OculusHMDSession.h"

class FirstPersonCamera;

class OculusFPController : public CameraComponent
{
public:
    // Engine key code of V, whose release recentres the tracking.
    static constexpr int32_t kRecenterKey = EngineKey::V;

    explicit OculusFPController(ComponentOwner<Camera>* camera);
    // Withdraws the recenter key binding, then releases the session.
    ~OculusFPController() override;

    // Recentres when the session holds a runtime session.
    void Start() override;
    void PreRender() override {}
    // The camera's rotation and eye offsets from the latest tracking sample.
    void Update() override;
    // Disconnects the session while any session is open.
    void End() override;
    // Samples the tracking for the coming frame once the eye textures exist.
    void OnCameraPreRender(Camera* camera) override;
    // Submits the eyes and copies the mirror onto the back buffer.
    void OnCameraPostRender(D3DClass* device) override;

    // Renormalises the camera's body orientation and recentres the tracking origin.
    void Recenter();

    OculusHMDSession& GetSession() { return session; }
    FirstPersonCamera* GetControlledCamera() const { return controlledCamera; }

private:
    // Scales the window down to half its resolution at (30, 60), framed, and sets the camera up
    // for the headset.
    void SetUpWindowAndCamera();

    OculusHMDSession session;
    // Null when the owner is not a first-person camera: the body orientation then stays the identity.
    FirstPersonCamera* controlledCamera;
    // Where the recenter binding lives, so that it leaves with the controller.
    InputManager* bindingInput = nullptr;
    InputManager::KeyCallback* recenterBinding = nullptr;
};
