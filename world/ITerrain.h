#pragma once
// The ground of the scene: the height of the ground under a point and the one collider that stands
// for the ground in the collision step. A terrain becomes the game-object manager's terrain the
// moment it is constructed (the last one constructed wins) and leaves that slot when it is deleted,
// unless another terrain has taken it meanwhile.
#include "scene/GameObject.h"

class ICollideable;

class ITerrain : public GameObject
{
public:
    // A game object of the default transformation alone, drawn by "DefaultRenderPass".
    ITerrain();
    ITerrain(const Transformation& transformation, Material* material, Geometry* geometry, BufferContainer* container,
             const std::vector<std::wstring>& renderPassNames);
    // Clears the manager's terrain slot when it still holds this terrain.
    ~ITerrain() override;

    // The ground height under the world point (x, z).
    virtual float GetHeight(float x, float z) = 0;
    // The collider of the ground; null until a derived terrain sets it. A component of this object.
    ICollideable* GetCollider() const { return collider; }

protected:
    ICollideable* collider = nullptr;

private:
    void BecomeSceneTerrain();
};
