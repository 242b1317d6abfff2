#pragma once
// Gives every epipolar sample its inscattering, interpolated along its slice between its two
// sources (the ray-marched samples the refinement chose), written over the coarse values in
// "epipolarInscatteringComponent".
#include "scene/GameObject.h"
#include "scene/Renderable.h"

class Camera;
class RenderPass;
class Texture;

class InterpolateInsctrIrradiance : public Renderable, public Component<GameObject>
{
public:
    InterpolateInsctrIrradiance(GameObject* owner, Camera* camera);
    ~InterpolateInsctrIrradiance() override;

    RenderPass* GetPass() const { return pass; }
    Texture* GetTarget() const { return target; }

    static constexpr const wchar_t* kPassName = L"InterpolateInsctrIrradiancePass";

private:
    RenderPass* pass = nullptr;
    Texture* target = nullptr;
};
