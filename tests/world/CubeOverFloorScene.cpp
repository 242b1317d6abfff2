/*
 * Sets up and tears down a test scene with a camera, a cube and a floor quad whose material is
 * reflective. The start step brings up the world test application and caches its device and
 * scheduler. The build step makes the reflection, both geometries and both renderables, then hands
 * them to the scheduler. The release step undoes the build and turns reflections back on. Build
 * needs the cached scheduler and camera, so start must come first.
 */
#include "tests/world/CubeOverFloorScene.h"

#include <string>
#include <vector>

#include "core/Application.h"
#include "graphics/BufferContainerManager.h"
#include "graphics/CubeGeometry.h"
#include "graphics/QuadGeometry.h"
#include "graphics/RenderPassManager.h"
#include "scene/Camera.h"
#include "scene/Renderable.h"
#include "tests/support/TestApplication.h"
#include "tests/world/WorldTestEnvironment.h"
#include "world/ReflectionObject.h"
#include "world/Reflective.h"

using namespace DirectX;

CubeOverFloorScene::CubeOverFloorScene() = default;
CubeOverFloorScene::~CubeOverFloorScene() = default;

bool CubeOverFloorScene::StartCubeOverFloorScene(XMFLOAT3 cameraPosition, float cameraPitch)
{
    if (!StartWorldTestApplication())
        return false;
    device = Application::GetD3DClass();
    scheduler = Application::GetRenderPassManager();
    camera = std::make_unique<Camera>(cameraPosition, 60.0f, 0.1f, 100.0f, XMFLOAT4(0.0f, 0.0f, 0.0f, 1.0f));
    camera->SetRotation(XMQuaternionRotationRollPitchYaw(cameraPitch, 0.0f, 0.0f));
    camera->PreRender();
    // Even after the application starts, this is false if either the device or the scheduler is
    // null.
    return device && scheduler;
}

void CubeOverFloorScene::BuildCubeOverFloor(Camera& camera, RenderPassManager& scheduler, Material* cubeMaterial,
                                            XMFLOAT3 cubeCentre, float cubeHalfEdge, float floorHalfSize)
{
    // The reflection is tied to the camera that is passed in, not to the member of the same name.
    reflection = std::make_unique<ReflectionObject>(&camera);
    cubeGeometry = std::make_unique<CubeGeometry>();
    floorGeometry = std::make_unique<QuadGeometry>();

    cube = std::make_unique<Renderable>(cubeMaterial, cubeGeometry.get(),
                                        BufferContainerManager::Instance()->Get(L"GOBuf"),
                                        std::vector<std::wstring>{L"DefaultRenderPass"});
    cube->SetPosition(cubeCentre.x, cubeCentre.y, cubeCentre.z);
    cube->SetScale(cubeHalfEdge);

    floorMaterial = std::make_unique<Reflective>();
    // The floor gets an empty pass list, unlike the cube, which names DefaultRenderPass.
    floor =
        std::make_unique<Renderable>(floorMaterial.get(), floorGeometry.get(),
                                     BufferContainerManager::Instance()->Get(L"GOBuf"), std::vector<std::wstring>{});
    floor->SetRotation(XMQuaternionRotationRollPitchYaw(XM_PIDIV2, 0.0f, 0.0f));
    floor->SetScale(floorHalfSize);
    reflection->AddSurface(floor.get());

    // Clearing first leaves only the cube and floor in the auto-assigned lists.
    scheduler.ClearAutoAssignedLists();
    scheduler.AutoAssign(cube.get());
    scheduler.AutoAssign(floor.get());
}

void CubeOverFloorScene::ReleaseCubeOverFloor(RenderPassManager* scheduler)
{
    RemoveFromRenderableLists({reflection.get(), cube.get(), floor.get()});
    // The surfaces and the draw lists must not outlive the renderables.
    floor.reset();
    cube.reset();
    reflection.reset();
    // A null scheduler still frees the objects but leaves its lists and reflection setting
    // untouched.
    if (scheduler)
    {
        scheduler->ClearAutoAssignedLists();
        scheduler->SetReflectionsEnabled(true);
    }
}
