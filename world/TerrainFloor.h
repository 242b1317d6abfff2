#pragma once
// The flat floor of the game: a square of 2000 x 2000 world units facing up at a fixed height,
// drawn with the material the scene hands in, tagged "floor" and carrying the slab collider whose
// top face is the floor plane.
#include "world/ITerrain.h"

#include <memory>

class TerrainFloor : public ITerrain
{
public:
    // The floor at world height y = height. The colour is written into the material itself, so
    // every object sharing that material shows it.
    TerrainFloor(float height, Material* material, const DirectX::XMFLOAT4& color);
    ~TerrainFloor() override;

    // The construction height, wherever (x, z) lies.
    float GetHeight(float x, float z) override;

private:
    float height;
    // The quad the floor draws; the renderable part does not own its geometry.
    std::unique_ptr<Geometry> quad;
};
