#pragma once
// Second light-scattering pass: every epipolar sample (column) of every slice (row) gets its screen
// position ("EpipolarCoordinateComponent", normalised device x, y) and the camera-space depth there
// ("EpipolarCameraZSpaceComponent"). Samples of slices that miss the screen are not written: they
// keep the clear value -1e30 and stencil 0 in "EpipolarDepthStencilComponent"; written samples get
// stencil 1.
#include "scene/CameraComponent.h"
#include "scene/Renderable.h"

class RenderPass;
class Texture;

class EpipolarCoordinate : public Renderable, public CameraComponent
{
public:
    explicit EpipolarCoordinate(Camera* camera);
    ~EpipolarCoordinate() override;

    RenderPass* GetPass() const { return pass; }
    Texture* GetCoordinates() const { return coordinates; }
    Texture* GetCameraZ() const { return cameraZ; }
    Texture* GetDepthStencil() const { return depthStencil; }

    static constexpr const wchar_t* kPassName = L"EpipolarCoordinatePass";
    static constexpr float kClearValue = -1e30f;

private:
    RenderPass* pass = nullptr;
    Texture* coordinates = nullptr;
    Texture* cameraZ = nullptr;
    Texture* depthStencil = nullptr;
};
