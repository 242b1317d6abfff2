#pragma once
// A thrown shuriken, of the player or of a ranged enemy: a small game object flying as a rigid body
// (with gravity and a spin), showing the shuriken mesh and trailing particles, for 5 s of game time.
// It does nothing when it hits something; what it hits reacts to the tag its thrower gives it.
//
// Each shuriken owns its lit material. Destroying it also destroys its mesh object and lets its
// trail fade and remove itself, so a shuriken leaves nothing behind.
#include "scene/GameObject.h"

class Material;
class ParticleSystem;

class Projectile : public GameObject
{
public:
    static constexpr float kLifetimeSeconds = 5.0f;

    // direction: expected unit length (normalised anyway); gravity: the rigid body's gravity flag.
    Projectile(const DirectX::XMFLOAT3& start, const DirectX::XMFLOAT3& direction, float speed, bool gravity);
    ~Projectile() override;

    void Destroy() override;
    // Ages by the scaled frame time; destroys itself past its lifetime.
    void Update() override;
    // Shurikens vanish at a round reset.
    void Reset() override;
    bool OnCollision(ICollideable*, ICollideable*, const CollisionInfo&) override { return false; }

    float GetAge() const { return age; }
    GameObject* GetMeshObject() const { return meshObject; }
    ParticleSystem* GetTrail() const { return trail; }

private:
    float age = 0.0f;
    float lifetime = kLifetimeSeconds;
    GameObject* meshObject = nullptr;
    ParticleSystem* trail = nullptr;
    Material* ownMaterial = nullptr;
};
