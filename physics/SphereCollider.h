#pragma once
// A sphere whose radius is carried by the node's local scale (r, r, r); the world radius is the
// largest component of the world scale.
#include "physics/ICollideable.h"

class SphereCollider : public ICollideable
{
public:
    SphereCollider(ComponentOwner<GameObject>* owner, float radius, bool registerCollider);
    SphereCollider(ComponentOwner<GameObject>* owner, ICollideable* parentCollider, float radius);

    // Sets the local scale and rebuilds the appearance.
    void SetRadius(float radius);
    // A wireframe of a level-2 sphere of radius 1 under the collider's node.
    void CreateAppearance();
    // The largest component of the world scale.
    float GetRadius();

    BoundingSphere GetBoundingSphere() override;
    DirectX::XMFLOAT3 Support(const DirectX::XMFLOAT3& direction) override;
    // 0.4 m r^2 on every axis.
    DirectX::XMFLOAT3 ComputeInertia(float mass) override;
};
