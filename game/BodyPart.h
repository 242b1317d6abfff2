#pragma once
// One limb of an enemy's stick figure: a game object with the mesh of its name, a collider inside
// the enemy's compound capsule and an idle rigid body. It reports projectile and sword hits to its
// enemy, flies away from a kill and, broken off, falls as a free rigid body trailing blood, chained
// to its parent part by a breakable ball joint until it touches the floor.
//
// While attached, the part hangs from its parent through an AnimatedJoint at its pivot (parent ->
// joint -> part), which swings it by the keyframes stored for its name.
#include "scene/AnimationSet.h"
#include "scene/GameObject.h"

#include <string>
#include <vector>

class AnimatedJoint;
class BallJoint;
class EnemyBase;
class Geometry;
class ParticleSystem;

// A copy of the keyframe set stored for the body part's name; empty for a name without one.
AnimationSet GetBodyPartAnimation(const std::wstring& name);

class BodyPart : public GameObject
{
public:
    // A part hung directly under the enemy.
    BodyPart(const std::wstring& name, EnemyBase* owner, const Transformation& pivot);
    // A part hung under another part.
    BodyPart(BodyPart* parentPart, const std::wstring& name, const Transformation& pivot);
    ~BodyPart() override;

    // Detaches, flags the part (and its blood) for deletion, then destroys the child parts.
    void Destroy() override;
    void PreRender() override;
    bool OnCollision(ICollideable* ownCollider, ICollideable* otherCollider, const CollisionInfo& info) override;

    // Links the part into the skeleton under the parent: pivot, tag, mesh, animated joint with the
    // keyframes of its name, rigid body.
    void AttachTo(GameObject* parent);
    using Transformation::AddChild;
    void AddChild(BodyPart* part) { children.push_back(part); }

    // The joint's pose of animation id at normalised time t (when attached), then the children's.
    void ApplyAnimation(int32_t id, float t);
    // The joint back to the identity rotation (when attached), then the children's.
    void ResetPose();
    // Children first; unless frozen, an impulse of the strength away from the hit position.
    void Launch(const DirectX::XMFLOAT3& hitPosition, float strength);
    // Once only: the collider becomes top-level, the animated joint goes, gravity acts, a ball joint
    // to the joint partner is made when keepJoint, blood flows; children follow chained.
    void BreakOff(bool keepJoint);

    // Takes ownership of a geometry made for this part alone.
    void SetOwnGeometry(Geometry* geometry);

    const std::wstring& GetName() const { return name; }
    bool IsBrokenOff() const { return brokenOff; }
    const std::vector<BodyPart*>& GetChildParts() const { return children; }
    Transformation& GetPivot() { return pivot; }
    // The animated joint while attached; null once broken off.
    AnimatedJoint* GetJoint() const { return joint; }
    // The ragdoll link to the joint partner; null when there is none (any more).
    BallJoint* GetBallJoint() const { return ballJoint; }
    // The blood burst hung under the part while it plays; null before the break and once it has
    // removed itself.
    ParticleSystem* GetBlood() const;
    ICollideable* GetCollider() const;
    // The enemy whose capsule holds this part's collider; null once broken off.
    EnemyBase* GetAttachedEnemy() const;

private:
    void LoadMesh();
    void CreateJoint(GameObject* parent);
    void LoadAnimation();
    void AddRigidBody();
    void RemoveAnimationJoint();
    void EnableGravity();
    void CreateBallJoint();
    void SpillBlood();

    std::wstring name;
    Transformation pivot;
    BallJoint* ballJoint = nullptr;
    AnimatedJoint* joint = nullptr;
    GameObject* jointPartner = nullptr;
    BodyPart* parentPart = nullptr;
    std::vector<BodyPart*> children;
    float swordExplosionStrength = 12.0f;
    bool brokenOff = false;
    Geometry* ownGeometry = nullptr;
};
