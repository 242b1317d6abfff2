#pragma once
// Fills in the pixels the apply pass left out (stencil 0 in "DepthBreaksDetection"): for each, the
// view ray is marched through the first ray-marched cascade on its own and the light it gathers is
// added to the image.
#include <cstdint>

#include "scene/CameraComponent.h"
#include "scene/Renderable.h"

struct ID3D11Buffer;
class CascadeLightSource;
class Firmament;
class RenderPass;
class Texture;

class FixDepthBreaks : public Renderable, public CameraComponent
{
public:
    FixDepthBreaks(Camera* camera, Firmament* sky, CascadeLightSource* light, uint32_t minMaxResolution,
                   int32_t firstCascade, ID3D11Buffer** miscDynamic);
    ~FixDepthBreaks() override;

    RenderPass* GetPass() const { return pass; }

    static constexpr const wchar_t* kPassName = L"FixDepthBreaksPass";

private:
    ID3D11Buffer** miscDynamic;
    Texture* sceneCopy = nullptr;
    Camera* camera;
    float minMaxResolution;
    float firstCascade;
    RenderPass* pass = nullptr;
};
