#pragma once
// The dash: a short rush of the player along its input direction at a fixed speed, which kills
// every live enemy whose capsule it touches once the first quarter of its distance is behind it.
// A child of the player, so its query sphere stays centred on it.
#include "scene/GameObject.h"

class Player;
class SphereCollider;

class Dash : public GameObject
{
public:
    static constexpr float kQueryRadius = 2.5f;
    // Share of the distance after which the dash starts to kill.
    static constexpr float kHarmlessShare = 0.25f;

    // Reads "Player.DashExplosionStrength".
    Dash(Player* player, float distance, float speed);
    ~Dash() override;

    // Begins a dash (not the lifecycle Start): direction from the movement input, forward by default.
    void StartDash();
    void Update() override;
    void FixedUpdate() override;
    void Reset() override;
    bool OnCollision(ICollideable* ownCollider, ICollideable* otherCollider, const CollisionInfo& info) override;

    // The local direction of a dash for the movement axes: forward and backward win over sideways,
    // no input dashes forward.
    static DirectX::XMFLOAT3 LocalDirection(float horizontal, float vertical);

    bool IsActive() const { return active; }
    float GetTravelled() const { return travelled; }
    float GetDistance() const { return distance; }
    const DirectX::XMFLOAT3& GetDirection() const { return direction; }

private:
    SphereCollider* collider = nullptr;
    Player* player = nullptr;
    float distance = 10.0f;
    float speed = 30.0f;
    float explosionStrength = 25.0f;
    bool active = false;
    float travelled = 0.0f;
    DirectX::XMFLOAT3 direction{0.0f, 0.0f, 0.0f};
};
