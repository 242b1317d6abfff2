#pragma once
// Lets a first-person camera bob while the player walks: a repeating half-sine hop of its height,
// paced by a speed read through a pointer every frame, off while there is no movement input or the
// camera is above its standing height (a jump). The camera's horizontal local position stays at
// its base.

#include "scene/CameraComponent.h"

#include "platform/math/XMath.h"

class CameraBobbing : public CameraComponent
{
public:
    static constexpr float kDefaultPeriod = 0.5f;
    static constexpr float kDefaultAmplitude = 0.1f;

    // speedSource is read every frame and not owned; standingHeight is the camera's height above
    // the terrain when standing. A period of 0 or less is refused (logged) for the default.
    CameraBobbing(ComponentOwner<Camera>* camera, const float* speedSource, float standingHeight);
    CameraBobbing(ComponentOwner<Camera>* camera, const float* speedSource, float standingHeight, float period,
                  float amplitude);
    ~CameraBobbing() override;

    // Reads the axes (or the pad's left stick when they are idle) and the terrain under the camera.
    void Update() override;
    // One step with movement input (h, v), the scaled frame time and the terrain height below.
    void Bob(float h, float v, float dt, float terrainHeight);

    float GetPhase() const { return phase; }
    float GetPeriod() const { return period; }
    float GetAmplitude() const { return amplitude; }
    const DirectX::XMFLOAT3& GetBasePosition() const { return basePosition; }

private:
    Camera* GetCameraNode() const;

    DirectX::XMFLOAT3 basePosition{0.0f, 0.0f, 0.0f};
    const float* speedSource = nullptr;
    float standingHeight = 0.0f;
    float phase = 0.0f;
    float period = kDefaultPeriod;
    float amplitude = kDefaultAmplitude;
};
