#pragma once
// The scene the shadow and reflection tests render: a cube drawn by the default pass above a quad
// floor that lies in y = 0 and is a reflection's only surface. A test fixture derives from it,
// builds it once the application is up, and releases it before the application's lists outlive it.

#include <memory>

#include "platform/math/XMath.h"

class Camera;
class CubeGeometry;
class D3DClass;
class Material;
class QuadGeometry;
class ReflectionObject;
class Reflective;
class Renderable;
class RenderPassManager;

class CubeOverFloorScene
{
protected:
    CubeOverFloorScene();
    ~CubeOverFloorScene();

    // Starts the world tests' application, takes its device and scheduler and makes the camera (60
    // degrees, 0.1 to 100) at the position, looking along +z pitched down by the angle. False when
    // the application does not start.
    bool StartCubeOverFloorScene(DirectX::XMFLOAT3 cameraPosition, float cameraPitch);

    // The cube of the given centre and half edge, the floor scaled to the given half size with its
    // own reflective material (colour and shading are the test's to set), both handed to the
    // scheduler's lists as the frame worker does before the phases.
    void BuildCubeOverFloor(Camera& camera, RenderPassManager& scheduler, Material* cubeMaterial,
                            DirectX::XMFLOAT3 cubeCentre, float cubeHalfEdge, float floorHalfSize);
    // Out of every list, freed, the scheduler's lists cleared and its reflections on again.
    void ReleaseCubeOverFloor(RenderPassManager* scheduler);

    D3DClass* device = nullptr;
    RenderPassManager* scheduler = nullptr;
    std::unique_ptr<Camera> camera;
    std::unique_ptr<ReflectionObject> reflection;
    // Made after the application started: geometry reaches the device through it.
    std::unique_ptr<CubeGeometry> cubeGeometry;
    std::unique_ptr<QuadGeometry> floorGeometry;
    std::unique_ptr<Renderable> cube;
    std::unique_ptr<Reflective> floorMaterial;
    std::unique_ptr<Renderable> floor;
};
