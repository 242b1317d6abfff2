#pragma once
// Per epipolar slice (column) and shadow cascade (row), where the slice's view rays start in the
// cascade's shadow map and the direction the slice runs there ("SliceUVDirAndOriginComponent":
// origin u, v and direction du, dv per shadow-map texel). Only the rows from the first ray-marched
// cascade on are drawn.
#include <cstdint>

#include "scene/GameObject.h"
#include "scene/Renderable.h"

class Camera;
class CascadeLightSource;
class RenderPass;
class Texture;

class SliceUVDirAndOrigin : public Renderable, public Component<GameObject>
{
public:
    SliceUVDirAndOrigin(GameObject* owner, Camera* camera, CascadeLightSource* light, int32_t firstCascade);
    ~SliceUVDirAndOrigin() override;

    RenderPass* GetPass() const { return pass; }
    Texture* GetTarget() const { return target; }

    static constexpr const wchar_t* kPassName = L"SliceUVDirAndOrigPass";

private:
    RenderPass* pass = nullptr;
    Texture* target = nullptr;
};
