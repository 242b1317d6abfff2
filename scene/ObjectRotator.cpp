/*
 * Turns the owning object a little on each Update by speed times scaled frame time. For example,
 * speedY 1.5 over a 0.02 s frame turns it 0.03 radians about y.
 */
#include "scene/ObjectRotator.h"

#include "core/MyTime.h"
#include "scene/GameObject.h"

using namespace DirectX;

ObjectRotator::ObjectRotator(ComponentOwner<GameObject>* owner, float speedX, float speedY, float speedZ)
    : Component<GameObject>(owner), speedX(speedX), speedY(speedY), speedZ(speedZ)
{
}

ObjectRotator::~ObjectRotator() = default;

void ObjectRotator::Update()
{
    GameObject* object = GetOwner();
    // A component without an owner does nothing.
    if (!object)
        return;
    // Scaled time: 0 while paused or at time scale 0, so the object stands still then.
    const float dt = static_cast<float>(MyTime::Instance()->deltaTime);
    // Rotations do not commute, so the single combined rotation and the three separate axis
    // rotations below can give different results.
    if (mode == 1)
    {
        object->Rotate(XMQuaternionRotationRollPitchYaw(speedX * dt, speedY * dt, speedZ * dt));
        return;
    }
    object->Rotate(XMQuaternionRotationAxis(XMVectorSet(1, 0, 0, 0), speedX * dt));
    object->Rotate(XMQuaternionRotationAxis(XMVectorSet(0, 1, 0, 0), speedY * dt));
    object->Rotate(XMQuaternionRotationAxis(XMVectorSet(0, 0, 1, 0), speedZ * dt));
}
