/*
 * Joins two body parts at one world point and pulls them back together each update. The
 * constructor makes the joint itself the first anchor, a child of the first part, and the second
 * anchor a child of the second part, both at the given anchor's world position. Update moves each
 * part by half the anchors' gap. The joint stays broken once the gap grows past the break distance
 * or an anchor stops hanging under its part.
 */
#include "scene/BallJoint.h"

#include "physics/RigidBody.h"
#include "scene/GameObject.h"

using namespace DirectX;

namespace
{
XMFLOAT3 WorldPositionOf(Transformation& node)
{
    return node.GetWorldPosition();
}
}   // namespace

BallJoint::BallJoint(GameObject* firstPart, GameObject* secondPart, Transformation& anchor)
    : Transformation(WorldPositionOf(anchor)), secondPart(secondPart), secondAnchor(WorldPositionOf(anchor)),
      firstPart(firstPart), firstNode(firstPart), secondNode(secondPart)
{
    if (secondPart)
        secondBody = secondPart->GetComponent<RigidBody>();
    if (firstPart)
        firstBody = firstPart->GetComponent<RigidBody>();
    if (firstPart)
        firstPart->AddChildKeepWorld(this);
    if (secondPart)
        secondPart->AddChildKeepWorld(&secondAnchor);
}

BallJoint::~BallJoint() = default;

void BallJoint::Update()
{
    if (broken)
        return;
    // A deleted part leaves its anchor without that parent. Checking the parent here breaks the
    // joint instead of moving a part that is gone.
    if (!firstPart || !secondPart || GetParent() != firstNode || secondAnchor.GetParent() != secondNode)
    {
        broken = true;
        return;
    }
    const XMFLOAT3 firstAnchorPosition = GetWorldPosition();
    const XMFLOAT3 secondAnchorPosition = secondAnchor.GetWorldPosition();
    const XMVECTOR gap = XMVectorSubtract(XMLoadFloat3(&secondAnchorPosition), XMLoadFloat3(&firstAnchorPosition));
    if (XMVectorGetX(XMVector3Length(gap)) > breakDistance)
    {
        broken = true;
        return;
    }
    // The anchors ride with their parts. Example: the second anchor 0.1 along +x from the first
    // moves the first part +0.05 and the second part −0.05, so the anchors meet half-way.
    const XMVECTOR half = XMVectorScale(gap, 0.5f);
    const XMFLOAT3 firstPosition = firstPart->GetWorldPosition();
    const XMFLOAT3 secondPosition = secondPart->GetWorldPosition();
    firstPart->SetWorldPosition(XMVectorAdd(XMLoadFloat3(&firstPosition), half));
    secondPart->SetWorldPosition(XMVectorSubtract(XMLoadFloat3(&secondPosition), half));
}
