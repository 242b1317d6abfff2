/*
 * Sets up, per camera, a full-screen pass that recomputes the inscattering for the pixels where
 * the apply pass found depth breaks. The constructor gathers its inputs from the camera's
 * linear-depth, slice-endpoint and unwrap-and-apply components, the light's shadow map and min-max
 * texture, and the sky's optical-depth tables and slice directions. Each frame the pass's callback
 * refreshes the scene copy and writes the misc constants, and the quad then draws under the
 * stencil test.
 */
#include "world/FixDepthBreaks.h"

#include "graphics/BufferContainerManager.h"
#include "graphics/FullScreenQuad.h"
#include "graphics/MaterialManager.h"
#include "graphics/RenderPass.h"
#include "graphics/Texture.h"
#include "scene/Camera.h"
#include "scene/CascadeLightSource.h"
#include "world/Firmament.h"
#include "world/LinearDepthBuffer.h"
#include "world/MinMaxShadowMap.h"
#include "world/PostProcessSupport.h"
#include "world/PrecomputeOpticalDepth.h"
#include "world/ScatteringPassSupport.h"
#include "world/SliceEndpoints.h"
#include "world/SliceUVDirAndOrigin.h"
#include "world/UnwrapAndApply.h"

using namespace Scattering;

FixDepthBreaks::FixDepthBreaks(Camera* camera, Firmament* sky, CascadeLightSource* light, uint32_t minMaxResolution,
                               int32_t firstCascade, ID3D11Buffer** miscDynamic)
    : Renderable(MaterialManager::Instance()->Get(L"FixDepthBreaks"), new FullScreenQuad(),
                 BufferContainerManager::Instance()->Get(L"cbLightScatteringContainer"), {}),
      CameraComponent(camera), miscDynamic(miscDynamic), camera(camera), minMaxResolution(float(minMaxResolution)),
      firstCascade(float(firstCascade))
{
    // Without a camera nothing is gathered and no pass is made, so pass stays null.
    if (!camera)
        return;
    LinearDepthBuffer* linear = camera->GetRequiredComponent<LinearDepthBuffer>();
    SliceEndpoints* endpoints = camera->GetRequiredComponent<SliceEndpoints>();
    UnwrapAndApply* apply = camera->GetRequiredComponent<UnwrapAndApply>();
    // A missing light or sky only puts null in its place in the input list, so the other inputs
    // keep their positions.
    MinMaxShadowMap* minMax = light ? light->GetRequiredComponent<MinMaxShadowMap>() : nullptr;
    PrecomputeOpticalDepth* tables = sky ? sky->GetRequiredComponent<PrecomputeOpticalDepth>() : nullptr;
    SliceUVDirAndOrigin* slices = sky ? sky->GetRequiredComponent<SliceUVDirAndOrigin>() : nullptr;
    sceneCopy = apply ? apply->GetSceneCopy() : nullptr;
    SetInputs(GetMaterial(),
              {linear ? linear->GetTarget() : nullptr, endpoints ? endpoints->GetTarget() : nullptr, sceneCopy,
               light ? light->GetShadowMap() : nullptr,
               minMax ? minMax->GetMinMaxTexture(0, uint32_t(firstCascade)) : nullptr,
               tables ? tables->GetOccluded() : nullptr, tables ? tables->GetUnoccluded() : nullptr,
               slices ? slices->GetTarget() : nullptr});
    // Tests the stencil the apply pass counted in "DepthBreaksDetection" (bound with the image).
    pass = CreatePass(Description(kPassName, "FixInscatteringAtDepthBreaks", true,
                                  RenderFlag::UnbindShaderResourcesAfter | RenderFlag::UnbindRenderTargetAfter |
                                      RenderFlag::BindDepthStencilView,
                                  StencilUse::Test, true),
                      L"FixDepthBreaks");
    // sceneCopy is non-null only when apply is, so apply can be used below without a check.
    if (!pass || !sceneCopy)
        return;
    pass->SetDepthTarget(apply->GetDepthBreaks());
    // Only pixels whose stencil value in the depth-breaks target equals 0 are drawn.
    pass->SetStencilRef(0);
    pass->AddRenderable(this);
    pass->SetRenderCallback(
        [this](RenderPass&, Camera* rendered)
        {
            // Refreshes the scene copy from the rendered camera, so the material reads this
            // frame's image.
            PostProcess::CopyCameraImages(rendered, sceneCopy, nullptr);
            // The last two slots carry the min-max resolution and the first cascade, both as
            // floats.
            WriteMiscDynamic(this->miscDynamic, {0, 0, this->minMaxResolution, this->firstCascade});
        });
}

FixDepthBreaks::~FixDepthBreaks()
{
    LeavePass(pass, this);
}
