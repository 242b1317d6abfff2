#pragma once
// Moves its owner along a velocity every frame, optionally bent by gravity: velocity.y grows by
// gravity (units per second squared, negative to fall) times the scaled frame time. The game's own
// shurikens fly as rigid bodies and make none of these.
#include "scene/Component.h"

#include "platform/math/XMath.h"

class GameObject;

class ProjectileMovement : public Component<GameObject>
{
public:
    // velocity = direction * speed; the direction is taken as given (not normalised).
    ProjectileMovement(ComponentOwner<GameObject>* owner, const DirectX::XMFLOAT3& direction, float speed,
                       bool gravityOn, float gravity);

    void Update() override;

    const DirectX::XMFLOAT3& GetVelocity() const { return velocity; }

private:
    DirectX::XMFLOAT3 velocity;
    bool gravityOn = false;
    float gravity = 0.0f;
};
