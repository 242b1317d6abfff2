#pragma once
// The scene's main camera: a camera configured from "Camera.FOV", "Camera.NearPlane" and
// "Camera.FarPlane", with a body orientation and base position of its own, that looks up and down
// within a limited pitch, turns about the world's vertical axis and moves.
#include "scene/Camera.h"

class FirstPersonCamera : public Camera
{
public:
    // Smallest and largest angle between the view direction and straight up (5 and 175 degrees).
    static constexpr float kMinimumPitchAngle = 0.08726646f;
    static constexpr float kMaximumPitchAngle = 3.054326f;

    explicit FirstPersonCamera(const DirectX::XMFLOAT3& startPosition);
    ~FirstPersonCamera() override;

    // Looks up or down about the right vector; limited against the view direction of the last PreRender.
    void Pitch(float angle);
    // Turns about the world's vertical axis.
    void Yaw(float angle);
    // Body orientation := normalise(body orientation then normalise(q)); then the node turns by q.
    void RotateView(DirectX::FXMVECTOR rotation);
    // Moves the base position and the node together.
    void Move(const DirectX::XMFLOAT3& offset);
    void Move(const DirectX::XMFLOAT3& direction, float amount);
    // Local position := base position + offset turned by the node's world rotation.
    void PlaceAtBody(const DirectX::XMFLOAT3& offset);
    void SetEyeHeight(float height);
    // Stores normalise(q); neither the body directions nor the node change.
    void SetBodyOrientation(DirectX::FXMVECTOR rotation);

    const DirectX::XMFLOAT4& GetBodyOrientation() const { return bodyOrientation; }
    const DirectX::XMFLOAT3& GetBodyForward() const { return bodyForward; }
    const DirectX::XMFLOAT3& GetBodyRight() const { return bodyRight; }
    const DirectX::XMFLOAT3& GetBodyUp() const { return bodyUp; }
    const DirectX::XMFLOAT3& GetBasePosition() const { return basePosition; }
    float GetEyeHeight() const { return eyeHeight; }

private:
    DirectX::XMFLOAT4 bodyOrientation{0.0f, 0.0f, 0.0f, 1.0f};
    DirectX::XMFLOAT3 basePosition;
    DirectX::XMFLOAT3 bodyForward{0.0f, 0.0f, 1.0f};
    DirectX::XMFLOAT3 bodyUp{0.0f, 1.0f, 0.0f};
    DirectX::XMFLOAT3 bodyRight{1.0f, 0.0f, 0.0f};
    float eyeHeight = 1.63f;
};
