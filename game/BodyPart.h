#pragma once
// One limb of an enemy's stick figure: a game object with the mesh of its name, a collider inside
// the enemy's compound capsule and an idle rigid body. It reports projectile and sword hits to its
// enemy, flies away from a kill and, broken off, falls as a free rigid body trailing blood, chained
// to its parent part by a breakable ball joint until it touches the floor.
#include "scene/GameObject.h"

#include <string>
#include <vector>

class EnemyBase;
class Geometry;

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

    // Links the part into the skeleton under the parent: pivot, tag, mesh, rigid body.
    void AttachTo(GameObject* parent);
    using Transformation::AddChild;
    void AddChild(BodyPart* part) { children.push_back(part); }

    void ApplyAnimation(int32_t id, float time);
    void ResetPose();
    // Children first; unless frozen, an impulse of the strength away from the hit position.
    void Launch(const DirectX::XMFLOAT3& hitPosition, float strength);
    // Once only: the collider becomes top-level, gravity acts, blood flows; children follow chained.
    void BreakOff(bool keepJoint);

    // Takes ownership of a geometry made for this part alone.
    void SetOwnGeometry(Geometry* geometry);

    const std::wstring& GetName() const { return name; }
    bool IsBrokenOff() const { return brokenOff; }
    const std::vector<BodyPart*>& GetChildParts() const { return children; }
    Transformation& GetPivot() { return pivot; }
    ICollideable* GetCollider() const;
    // The enemy whose capsule holds this part's collider; null once broken off.
    EnemyBase* GetAttachedEnemy() const;

private:
    void LoadMesh();
    void AddRigidBody();
    void EnableGravity();
    void SpillBlood();

    std::wstring name;
    Transformation pivot;
    GameObject* jointPartner = nullptr;
    BodyPart* parentPart = nullptr;
    std::vector<BodyPart*> children;
    float swordExplosionStrength = 12.0f;
    bool brokenOff = false;
    Geometry* ownGeometry = nullptr;
};
