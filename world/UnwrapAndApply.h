#pragma once
// Brings the epipolar result back to the screen: copies the camera's eye image into
// "tmpBackbufferLightScattering", then draws over the whole view, for every pixel the inscattering
// and extinction interpolated from the two nearest slices, applied to the copy. Pixels where no
// epipolar sample of a similar depth is near (depth breaks) are left out; the stencil of
// "DepthBreaksDetection", cleared to 0 and bound with the camera's image, counts the pixels drawn so
// that the depth-break pass can fill in the others. Both textures follow the camera's size.
#include "scene/CameraComponent.h"
#include "scene/Renderable.h"

class Firmament;
class RenderPass;
class Texture;

class UnwrapAndApply : public Renderable, public CameraComponent
{
public:
    UnwrapAndApply(Camera* camera, Firmament* sky);
    ~UnwrapAndApply() override;

    // Both textures take the camera's new size.
    void OnResize() override;

    RenderPass* GetPass() const { return pass; }
    Texture* GetDepthBreaks() const { return depthBreaks; }
    Texture* GetSceneCopy() const { return sceneCopy; }

    static constexpr const wchar_t* kPassName = L"UnwrapAndApplyPass";

private:
    Camera* camera;
    RenderPass* pass = nullptr;
    Texture* depthBreaks = nullptr;
    Texture* sceneCopy = nullptr;
};
