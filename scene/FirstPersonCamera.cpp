/*
 * Turns and moves a first-person camera while keeping a separate body frame. RotateView composes
 * each rotation into bodyOrientation, recomputes the body's forward, up and right axes from it,
 * then rotates the camera by the same amount. Move shifts basePosition and the camera together,
 * and PlaceAtBody sets the camera at basePosition plus an offset turned by the camera's world
 * rotation.
 */
#include "scene/FirstPersonCamera.h"

#include "core/Configuration.h"

#include <algorithm>
#include <cmath>

using namespace DirectX;

FirstPersonCamera::FirstPersonCamera(const XMFLOAT3& startPosition)
    : Camera(startPosition, Configuration::GetFloat("Camera.FOV", 0.0f),
             Configuration::GetFloat("Camera.NearPlane", 0.0f), Configuration::GetFloat("Camera.FarPlane", 0.0f),
             XMFLOAT4(0.0f, 0.0f, 0.0f, 1.0f)),
      basePosition(startPosition)
{
}

FirstPersonCamera::~FirstPersonCamera() = default;

// current is the angle between forward and +y, e.g. forward.y = 0 gives pi/2; the step is trimmed
// so current + angle lands inside [kMinimumPitchAngle, kMaximumPitchAngle].
void FirstPersonCamera::Pitch(float angle)
{
    // forward.y is a cosine; rounding may put it a hair outside [-1, 1].
    const float current = std::acos(std::clamp(GetForward().y, -1.0f, 1.0f));
    if (current + angle < kMinimumPitchAngle)
        angle = kMinimumPitchAngle - current;
    else if (current + angle > kMaximumPitchAngle)
        angle = kMaximumPitchAngle - current;
    const XMFLOAT3& axis = GetRight();
    RotateView(XMQuaternionRotationAxis(XMLoadFloat3(&axis), angle));
}

void FirstPersonCamera::Yaw(float angle)
{
    RotateView(XMQuaternionRotationAxis(XMVectorSet(0, 1, 0, 0), angle));
}

void FirstPersonCamera::RotateView(FXMVECTOR rotation)
{
    // Both the incoming rotation and the product are normalised so rounding drift does not build
    // up over many turns.
    const XMVECTOR body =
        XMQuaternionNormalize(XMQuaternionMultiply(XMLoadFloat4(&bodyOrientation), XMQuaternionNormalize(rotation)));
    XMStoreFloat4(&bodyOrientation, body);
    XMStoreFloat3(&bodyForward, XMVector3Normalize(XMVector3Rotate(XMVectorSet(0, 0, 1, 0), body)));
    XMStoreFloat3(&bodyUp, XMVector3Normalize(XMVector3Rotate(XMVectorSet(0, 1, 0, 0), body)));
    XMStoreFloat3(&bodyRight, XMVector3Normalize(XMVector3Rotate(XMVectorSet(1, 0, 0, 0), body)));
    RotateBy(rotation);
}

void FirstPersonCamera::Move(const XMFLOAT3& offset)
{
    basePosition = XMFLOAT3(basePosition.x + offset.x, basePosition.y + offset.y, basePosition.z + offset.z);
    Translate(offset);
}

void FirstPersonCamera::Move(const XMFLOAT3& direction, float amount)
{
    Move(XMFLOAT3(direction.x * amount, direction.y * amount, direction.z * amount));
}

void FirstPersonCamera::PlaceAtBody(const XMFLOAT3& offset)
{
    // The offset is turned by the camera's world rotation, not by bodyOrientation.
    const XMVECTOR turned = XMVector3Rotate(XMLoadFloat3(&offset), XMLoadFloat4(&GetWorldRotation()));
    SetPosition(XMVectorAdd(XMLoadFloat3(&basePosition), turned));
}

void FirstPersonCamera::SetEyeHeight(float height)
{
    eyeHeight = height;
    SetPosition(GetWorldPosition());
}

void FirstPersonCamera::SetBodyOrientation(FXMVECTOR rotation)
{
    // Only the quaternion changes here; bodyForward, bodyUp and bodyRight keep their old values
    // until the next RotateView.
    XMStoreFloat4(&bodyOrientation, XMQuaternionNormalize(rotation));
}
