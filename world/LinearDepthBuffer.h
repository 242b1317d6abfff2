#pragma once
// Turns the camera's hardware depth into a single-float texture of camera-space depth once per
// rendered eye: a camera component that is also the one renderable of its post-render pass
// "LinearDepthBufferPass" (a full-screen quad whose pixel shader reads the eye's depth texture).
// Later full-screen passes (motion blur, sky, light scattering) read the target instead of the
// depth buffer; they find it with the camera's GetComponent<LinearDepthBuffer>(). The target follows
// the camera's size. The pass and the target belong to their managers; a pass whose shader failed
// is reported once and draws nothing.
#include "scene/CameraComponent.h"
#include "scene/Renderable.h"

class RenderPass;
class Texture;

class LinearDepthBuffer : public Renderable, public CameraComponent
{
public:
    explicit LinearDepthBuffer(Camera* camera);
    // Leaves the pass (its callback and draw list); pass and texture stay with their owners.
    ~LinearDepthBuffer() override;

    // Resizes the target to the camera's size and gives the pass the camera's viewport again.
    void OnResize() override;

    RenderPass* GetPass() const { return pass; }
    Texture* GetTarget() const { return target; }

    static constexpr const wchar_t* kPassName = L"LinearDepthBufferPass";
    static constexpr const wchar_t* kTargetName = L"LinearDepthBufferComponent";

private:
    void SetTargets();

    RenderPass* pass = nullptr;
    Texture* target = nullptr;
};
