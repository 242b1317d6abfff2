/*
 * Sets up a full-screen renderable with its own pass that draws into the coarse inscattering
 * texture of the owner's CoarseUnshadowedInscattering. The viewport has one texel per sample
 * across and one row per epipolar slice. Its inputs are the ray-march target and the refinement's
 * sources, both fetched as required components of the owner. The depth-stencil comes from the
 * camera's EpipolarCoordinate. The pass's render callback unbinds the written texture from the
 * compute and pixel stages.
 */
#include "world/InterpolateInsctrIrradiance.h"

#include "core/Application.h"
#include "graphics/BufferContainerManager.h"
#include "graphics/D3DClass.h"
#include "graphics/FullScreenQuad.h"
#include "graphics/MaterialManager.h"
#include "graphics/RenderPass.h"
#include "graphics/Texture.h"
#include "scene/Camera.h"
#include "world/CoarseUnshadowedInscattering.h"
#include "world/DoRayMarch.h"
#include "world/EpipolarCoordinate.h"
#include "world/RefineSampleLocation.h"
#include "world/ScatteringPassSupport.h"

using namespace Scattering;

InterpolateInsctrIrradiance::InterpolateInsctrIrradiance(GameObject* owner, Camera* camera)
    : Renderable(MaterialManager::Instance()->Get(L"InterpolateInsctrIrradiance"), new FullScreenQuad(),
                 BufferContainerManager::Instance()->Get(L"cbLightScatteringContainer"), {}),
      Component<GameObject>(owner)
{
    EpipolarCoordinate* epipolar = camera ? camera->GetRequiredComponent<EpipolarCoordinate>() : nullptr;
    CoarseUnshadowedInscattering* coarse =
        owner ? owner->GetRequiredComponent<CoarseUnshadowedInscattering>() : nullptr;
    RefineSampleLocation* refine = owner ? owner->GetRequiredComponent<RefineSampleLocation>() : nullptr;
    DoRayMarch* march = owner ? owner->GetRequiredComponent<DoRayMarch>() : nullptr;
    // Only the sixth and seventh input slots are filled; the first five stay null, as does any
    // slot whose component is missing.
    SetInputs(GetMaterial(), {nullptr, nullptr, nullptr, nullptr, nullptr, march ? march->GetTarget() : nullptr,
                              refine ? refine->GetSources() : nullptr});
    pass = CreatePass(Description(kPassName, "InterpolateInsctrIrradiance", true, RenderFlag::UnbindRenderTargetAfter,
                                  StencilUse::Off),
                      L"InterpolateInsctrIrradiance");
    target = coarse ? coarse->GetInscattering() : nullptr;
    // Without a pass or a target this renderable joins no pass and no render callback is
    // installed.
    if (!pass || !target)
        return;
    // Example: the viewport spans kMaxSamplesInSlice texels wide and kEpipolarSlices texels tall,
    // starting at the origin.
    pass->SetRenderTargets({target}, {PassViewport(0.0f, 0.0f, float(kMaxSamplesInSlice), float(kEpipolarSlices))});
    pass->SetDepthTarget(epipolar ? epipolar->GetDepthStencil() : nullptr);
    pass->AddRenderable(this);
    // The lambda captures the texture pointer rather than this, so it reads nothing from the
    // component itself.
    Texture* written = target;
    pass->SetRenderCallback(
        [written](RenderPass&, Camera*)
        {
            // The refinement reads the coarse values at t3: no stage may still hold them.
            if (D3DClass* device = Application::GetD3DClass())
            {
                device->UnbindComputeShaderResource(written);
                device->UnbindPixelShaderResource(written);
            }
        });
}

InterpolateInsctrIrradiance::~InterpolateInsctrIrradiance()
{
    LeavePass(pass, this);
}
