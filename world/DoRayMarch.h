#pragma once
// Ray marches the view rays of the marked epipolar samples (stencil 2) through one cascade of the
// sun's shadow map, stepping over the slice with the help of the 1D min/max shadow map, and adds
// the shadowed inscattering into "InitialScatteredLightComponent". The pass of the first cascade
// clears the target first.
#include <cstdint>

#include "scene/GameObject.h"
#include "scene/Renderable.h"

struct ID3D11Buffer;
class Camera;
class CascadeLightSource;
class RenderPass;
class Texture;

class DoRayMarch : public Renderable, public Component<GameObject>
{
public:
    DoRayMarch(GameObject* owner, Camera* camera, CascadeLightSource* light, uint32_t cascade,
               ID3D11Buffer** miscDynamic, bool isFirst);
    ~DoRayMarch() override;

    RenderPass* GetPass() const { return pass; }
    Texture* GetTarget() const { return target; }
    // The min/max shadow-map resolution written at offset 16 of "LightScatterinMiscDynamic".
    float GetMinMaxResolution() const { return minMaxResolution; }

    static constexpr const wchar_t* kPassName = L"InitialScatteredLightPass";

private:
    void BeforeDraw();

    bool isFirst;
    uint32_t cascade;
    float minMaxResolution = 0.0f;
    RenderPass* pass = nullptr;
    ID3D11Buffer** miscDynamic;
    Texture* target = nullptr;
};
