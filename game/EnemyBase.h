#pragma once
// The body and life of every enemy: a game object with a capsule collider (CR_None: its contacts
// are reported, never resolved), a rigid body, an EnemyController and the two strategies, and a
// stick figure of eleven BodyPart game objects hung under it. It keeps the enemy state, the kill
// (limbs launched, then death), the death (the figure falls apart), the disarming by an arm hit,
// the separation of overlapping enemies and the process-wide count of live enemies that the
// spawners respect.
//
// The live count rises once in the constructor and falls exactly once per enemy: at the first
// Destroy (corpse removal, round reset) or, for an enemy deleted without one, in the destructor.
// Each enemy owns its lit material ("EnemyMat<n>") and frees it, and its spawn effect, with itself.
//
// The figure is animated through the Animatable clock: the walk (2, one second) is registered here,
// the kinds add their attack; the pose is taken by the body parts' joints, root parts first.
#include "scene/Animatable.h"
#include "scene/GameObject.h"

#include <cstdint>
#include <string>
#include <vector>

class BodyPart;
class CapsuleCollider;
class IEnemyAttacker;
class IEnemyMover;
class Material;
class Minimap;
class ParticleSystem;

class EnemyBase : public GameObject, public Animatable
{
public:
    static constexpr int32_t kStateSpawned = 0;
    static constexpr int32_t kStateMoving = 1;
    static constexpr int32_t kStateAttacking = 2;
    static constexpr int32_t kStateDead = 3;
    static constexpr int32_t kStateRemoved = 4;

    static constexpr int32_t kWalkAnimation = 2;
    static constexpr float kWalkCycleSeconds = 1.0f;

    // Takes ownership of both strategies. Builds the whole enemy at local position (0, 1, 0).
    EnemyBase(IEnemyAttacker* attacker, IEnemyMover* mover, const DirectX::XMFLOAT4& color);
    ~EnemyBase() override;

    // Detaches, flags the enemy, its body parts and its effects for deletion at the end of the frame
    // and lowers the live count (once, however often it is called).
    void Destroy() override;

    // A projectile hit on the named part: torso, head or leg kill; an arm disarms.
    virtual void HitBodyPart(const std::wstring& name, const DirectX::XMFLOAT3& hitPosition);
    // The figure falls apart, the capsule leaves the collision system, the state becomes dead.
    virtual void Die();
    virtual void BuildSkeleton(CapsuleCollider* capsule);
    // Shows the enemy on the minimap until it dies or is removed.
    virtual void SetMinimap(Minimap* map);

    // Marks the enemy dead, launches the limbs away from the hit position and dies. Callers test
    // IsDead first.
    void Kill(const DirectX::XMFLOAT3& hitPosition, float strength);

    // Pauses the walking loop in every state but moving.
    void SetState(int32_t newState);
    int32_t GetState() const { return state; }
    bool IsDead() const { return dead; }

    void Update() override;
    // Removes the enemy (a new round starts without it), then resets the components.
    void Reset() override;
    // Pushes overlapping enemies apart horizontally; asks for the body parts to be tested when a
    // player's projectile or sword touches the capsule.
    bool OnCollision(ICollideable* ownCollider, ICollideable* otherCollider, const CollisionInfo& info) override;

    // Time 0 and every joint of the figure back to the identity rotation.
    void ResetPose() override;
    // The joints of the figure take their pose of animation id at normalised time t: each root
    // part, then its children.
    void ApplyToJoints(int32_t id, float t) override;
    void ApplyAnimation(int32_t id, float t);

    IEnemyAttacker* GetAttacker() const { return attacker; }
    IEnemyMover* GetMover() const { return mover; }
    CapsuleCollider* GetCapsule() const { return capsule; }
    const std::vector<BodyPart*>& GetRootBodyParts() const { return rootBodyParts; }
    float GetInstantRespawnChance() const { return instantRespawnChance; }
    // The material this enemy owns (shared by its body parts).
    Material* GetOwnMaterial() const { return ownMaterial; }
    // The centre of the spawn effect while it plays (the three satellites hang under it); null
    // once it has removed itself.
    ParticleSystem* GetSpawnEffect() const;

    static int GetLiveCount();

protected:
    float instantRespawnChance = 1.0f;

private:
    void CreateSpawnEffect();
    void ReleaseLiveCount();

    IEnemyAttacker* attacker = nullptr;
    IEnemyMover* mover = nullptr;
    int walkingSound = 0;
    int32_t state = kStateSpawned;
    std::vector<BodyPart*> rootBodyParts;
    bool dead = false;
    bool counted = false;
    CapsuleCollider* capsule = nullptr;
    Material* ownMaterial = nullptr;
    std::wstring ownMaterialName;
    Minimap* minimap = nullptr;
};
