#include "world/TerrainFloor.h"

#include "graphics/BufferContainerManager.h"
#include "graphics/Material.h"
#include "graphics/QuadGeometry.h"
#include "physics/BinaryCollider.h"

using namespace DirectX;

namespace
{
// Half the floor's side in world units: the unit quad's corners at -1 and 1, scaled.
constexpr float kFloorHalfExtent = 1000.0f;
// A quarter turn about x takes the quad's -z normal to +y.
constexpr float kPitchRadians = 1.5707964f;

Transformation FloorPlacement(float height)
{
    return Transformation(XMFLOAT3(0.0f, height, 0.0f), XMQuaternionRotationRollPitchYaw(kPitchRadians, 0.0f, 0.0f),
                          XMFLOAT3(kFloorHalfExtent, kFloorHalfExtent, kFloorHalfExtent));
}
}   // namespace

TerrainFloor::TerrainFloor(float height, Material* material, const XMFLOAT4& color)
    : ITerrain(FloorPlacement(height), material, new QuadGeometry(), BufferContainerManager::Instance()->Get(L"GOBuf"),
               {L"DefaultRenderPass"}),
      height(height), quad(GetGeometry())
{
    if (material)
        material->SetColor(color);
    AddTag(L"floor");
    BinaryCollider* slab = AddComponent<BinaryCollider>(XMFLOAT3(0.0f, 1.0f, 0.0f), height);
    slab->strategy = CR_Static;
    collider = slab;
}

TerrainFloor::~TerrainFloor() = default;

float TerrainFloor::GetHeight(float, float)
{
    return height;
}
