#pragma once
// The whirl: the player spins once in slow motion over the whirl's duration; at its end the enemies
// within the kill radius (measured along the ground) are killed and those farther inside the query
// sphere are pushed away by the push-back distance. A child of the player.
#include "physics/CollisionSystem.h"
#include "scene/GameObject.h"

#include <vector>

class Player;
class SphereCollider;

class WhirlAttack : public GameObject
{
public:
    // Reads "Player.WhirlSlowFactor" (a factor of 0 or less would freeze the whirl: 1.0 is taken
    // instead, with a warning) and "Player.WhirlExplosionStrength".
    WhirlAttack(Player* player, float radius, float killRadius, float duration, float pushBackDistance);
    ~WhirlAttack() override;

    void Activate();
    void Update() override;
    // Ends a running whirl without touching the time scale (the round reset restores it).
    void Reset() override;

    bool IsActive() const { return active; }
    float GetTimer() const { return timer; }
    const std::vector<ColliderContact>& GetContacts() const { return contacts; }

private:
    void Strike();

    SphereCollider* collider = nullptr;
    Player* player = nullptr;
    bool active = false;
    float duration = 0.2f;
    float timer = 0.0f;
    float slowFactor = 1.0f;
    float killRadius = 4.0f;
    float pushBackDistance = 5.0f;
    float explosionStrength = 25.0f;
    std::vector<ColliderContact> contacts;
};
