#include "game/ProjectileMovement.h"

#include "core/MyTime.h"
#include "scene/GameObject.h"

using namespace DirectX;

ProjectileMovement::ProjectileMovement(ComponentOwner<GameObject>* owner, const XMFLOAT3& direction, float speed,
                                       bool gravityOn, float gravity)
    : Component<GameObject>(owner), velocity(direction.x * speed, direction.y * speed, direction.z * speed),
      gravityOn(gravityOn), gravity(gravity)
{
}

void ProjectileMovement::Update()
{
    GameObject* object = GetOwner();
    if (!object)
        return;
    // Scaled time: the flight slows down with the game and stops while it is paused.
    const float dt = static_cast<float>(MyTime::Instance()->deltaTime);
    // The speed changes before the step, so the step already falls.
    if (gravityOn)
        velocity.y += dt * gravity;
    // Translate marks the matrices stale.
    object->Translate(XMFLOAT3(velocity.x * dt, velocity.y * dt, velocity.z * dt));
}
