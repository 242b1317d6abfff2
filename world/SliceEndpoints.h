#pragma once
// First light-scattering pass: per epipolar slice, where the slice starts (at the sun's screen
// position, or where the line from it enters the screen) and where it leaves the screen. One texel
// per slice in "SliceEndpointsComponent" (1024 x 1): start x, y and end x, y in normalised device
// coordinates; a slice that misses the screen is marked with coordinates far outside it.
#include "scene/CameraComponent.h"
#include "scene/Renderable.h"

class RenderPass;
class Texture;

class SliceEndpoints : public Renderable, public CameraComponent
{
public:
    explicit SliceEndpoints(Camera* camera);
    ~SliceEndpoints() override;

    RenderPass* GetPass() const { return pass; }
    Texture* GetTarget() const { return target; }

    static constexpr const wchar_t* kPassName = L"SliceEndpointsPass";
    static constexpr const wchar_t* kTargetName = L"SliceEndpointsComponent";

private:
    RenderPass* pass = nullptr;
    Texture* target = nullptr;
};
