#pragma once
// The ground's collider: a slab in world space whose top face is the plane n . x = height. It spans
// 1000 units to either side along its two tangents and reaches 1000 units below the origin. Unlike
// the other shapes it ignores its node's transform. It is never registered: the collision step tests
// it against every active collider.
#include "physics/ICollideable.h"

class BinaryCollider : public ICollideable
{
public:
    static constexpr float kHalfExtent = 1000.0f;

    // normal: unit normal of the top face; height: its distance from the origin along the normal.
    BinaryCollider(ComponentOwner<GameObject>* owner, const DirectX::XMFLOAT3& normal, float height);

    // Centre at the origin, a tenth of the float maximum as radius.
    BoundingSphere GetBoundingSphere() override;
    DirectX::XMFLOAT3 Support(const DirectX::XMFLOAT3& direction) override;
    // 0.333 m on every axis.
    DirectX::XMFLOAT3 ComputeInertia(float mass) override;

    const DirectX::XMFLOAT3& GetNormal() const { return normal; }
    const DirectX::XMFLOAT3& GetTangent1() const { return tangent1; }
    const DirectX::XMFLOAT3& GetTangent2() const { return tangent2; }
    float GetHeight() const { return height; }

private:
    DirectX::XMFLOAT3 normal;
    DirectX::XMFLOAT3 tangent1;
    DirectX::XMFLOAT3 tangent2;
    float height;
};
