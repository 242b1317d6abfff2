#pragma once
// Marks the epipolar samples that are ray marched: every sample of stencil 1 that is its own
// interpolation source is raised to stencil 2. Its colour target "DummyRTComponent" is never read.
#include "scene/GameObject.h"
#include "scene/Renderable.h"

class Camera;
class RenderPass;
class Texture;

class MarkRayMarchingSamples : public Renderable, public Component<GameObject>
{
public:
    MarkRayMarchingSamples(GameObject* owner, Camera* camera);
    ~MarkRayMarchingSamples() override;

    RenderPass* GetPass() const { return pass; }
    Texture* GetDummyTarget() const { return dummy; }

    static constexpr const wchar_t* kPassName = L"MarkRayMarchingSamplesPass";

private:
    RenderPass* pass = nullptr;
    Texture* dummy = nullptr;
};
