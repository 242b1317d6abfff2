#pragma once
// Inscattered light and extinction at every existing epipolar sample (stencil 1) as if nothing cast
// a shadow: "epipolarInscatteringComponent" (RGBA16F) and "epipolarExtinctionComponent" (RGBA8).
// Samples not drawn keep inscattering -1e10 and extinction 1.
#include "scene/GameObject.h"
#include "scene/Renderable.h"

class BufferContainer;
class Camera;
class RenderPass;
class Texture;

class CoarseUnshadowedInscattering : public Renderable, public Component<GameObject>
{
public:
    CoarseUnshadowedInscattering(GameObject* owner, Camera* camera, BufferContainer* container);
    ~CoarseUnshadowedInscattering() override;

    RenderPass* GetPass() const { return pass; }
    Texture* GetInscattering() const { return inscattering; }
    Texture* GetExtinction() const { return extinction; }

    static constexpr const wchar_t* kPassName = L"CoarseUnshadowedInscatteringPass";
    static constexpr float kInscatteringClear = -1e10f;

private:
    RenderPass* pass = nullptr;
    Texture* extinction = nullptr;
    Texture* inscattering = nullptr;
};
