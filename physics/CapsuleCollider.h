#pragma once
// A capsule along the node's y axis: local scale (radius, height / 2 + radius, radius). The world
// radius is the larger of world scale x and z; the two end points of the core segment lie at
// H = 2 (world scale y - radius) on either side of the centre.
#include "physics/ICollideable.h"

class CapsuleCollider : public ICollideable
{
public:
    // Always registered.
    CapsuleCollider(ComponentOwner<GameObject>* owner, float height, float radius);
    CapsuleCollider(ComponentOwner<GameObject>* owner, ICollideable* parentCollider, float height, float radius);

    // Sets the local scale and rebuilds the appearance.
    void SetSize(float height, float radius);
    // A wireframe cube under the collider's node.
    void CreateAppearance();
    // The core segment's end points e1 = c - H u and e2 = c + H u and the world radius.
    void GetCore(DirectX::XMVECTOR& end1, DirectX::XMVECTOR& end2, float& radius);

    // The sphere around the whole capsule: centre, and radius H + r (plus the sweep distance).
    BoundingSphere GetBoundingSphere() override;
    DirectX::XMFLOAT3 Support(const DirectX::XMFLOAT3& direction) override;
    // A cylinder of height H with two half-sphere caps, the mass shared by volume.
    DirectX::XMFLOAT3 ComputeInertia(float mass) override;

private:
    float WorldRadius();
    float CoreOffset();
};
