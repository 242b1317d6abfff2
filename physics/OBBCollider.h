#pragma once
// An oriented box whose half extents are carried by the node's local scale; the world scale gives
// the world half extents and the world rotation the box's axes.
#include "physics/ICollideable.h"

class OBBCollider : public ICollideable
{
public:
    OBBCollider(ComponentOwner<GameObject>* owner, const DirectX::XMFLOAT3& halfExtents, bool registerCollider);
    OBBCollider(ComponentOwner<GameObject>* owner, ICollideable* parentCollider, const DirectX::XMFLOAT3& halfExtents);

    // Sets the local scale and rebuilds the appearance.
    void SetHalfExtents(const DirectX::XMFLOAT3& halfExtents);
    // A wireframe cube under the collider's node.
    void CreateAppearance();
    // The three world half-axes: the world rotation applied to the world half extents.
    void GetWorldAxes(DirectX::XMVECTOR axes[3]);

    BoundingSphere GetBoundingSphere() override;
    DirectX::XMFLOAT3 Support(const DirectX::XMFLOAT3& direction) override;
    // (m / 12) (4 sy^2 + 4 sz^2, 4 sx^2 + 4 sz^2, 4 sx^2 + 4 sy^2) for half extents s.
    DirectX::XMFLOAT3 ComputeInertia(float mass) override;
};
