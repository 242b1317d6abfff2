#pragma once
// A breakable distance constraint between two body parts. The joint itself is the first anchor, a
// child of the first part; the second anchor is a child of the second part; both start at the same
// world point. Each update pulls the parts so the anchors meet half-way, until the anchors drift
// further apart than the break distance: then the joint is broken for good.
#include "scene/Transformation.h"

class GameObject;
class RigidBody;

class BallJoint : public Transformation
{
public:
    static constexpr float kDefaultBreakDistance = 0.15f;

    // Both anchors at the world position of anchor, each made a child of its part keeping that
    // world placement. The parts' rigid bodies are looked up and kept.
    BallJoint(GameObject* firstPart, GameObject* secondPart, Transformation& anchor);
    ~BallJoint() override;

    // Moves the first part by half the anchors' gap towards the second and the second by the other
    // half, or breaks when the gap exceeds the break distance. Nothing once broken; a part that was
    // deleted (its anchor left without parent) breaks the joint instead of being moved.
    void Update();
    bool IsBroken() const { return broken; }

    float GetBreakDistance() const { return breakDistance; }
    Transformation& GetSecondAnchor() { return secondAnchor; }
    RigidBody* GetFirstRigidBody() const { return firstBody; }
    RigidBody* GetSecondRigidBody() const { return secondBody; }

private:
    float breakDistance = kDefaultBreakDistance;
    bool broken = false;
    GameObject* secondPart;
    Transformation secondAnchor;
    GameObject* firstPart;
    RigidBody* secondBody = nullptr;
    RigidBody* firstBody = nullptr;
    // The parts as scene nodes, to tell that an anchor still hangs under its part.
    const Transformation* firstNode;
    const Transformation* secondNode;
};
