/*
 * Sets up the pass that marks ray-marched samples. The material reads the refinement component's
 * interpolation sources, and a full-screen quad is drawn into a kMaxSamplesInSlice ×
 * kEpipolarSlices dummy target, tested against the epipolar component's depth-stencil with
 * reference 1. The component adds itself to the pass and leaves it on destruction.
 */
#include "world/MarkRayMarchingSamples.h"

#include "graphics/BufferContainerManager.h"
#include "graphics/FullScreenQuad.h"
#include "graphics/MaterialManager.h"
#include "graphics/RenderPass.h"
#include "graphics/Texture.h"
#include "scene/Camera.h"
#include "world/EpipolarCoordinate.h"
#include "world/RefineSampleLocation.h"
#include "world/ScatteringPassSupport.h"

using namespace Scattering;

MarkRayMarchingSamples::MarkRayMarchingSamples(GameObject* owner, Camera* camera)
    : Renderable(MaterialManager::Instance()->Get(L"MarkRayMarchingSamples"), new FullScreenQuad(),
                 BufferContainerManager::Instance()->Get(L"cbLightScatteringContainer"), {kPassName}),
      Component<GameObject>(owner)
{
    // Without a camera or owner, the depth target and the sources input stay null.
    EpipolarCoordinate* epipolar = camera ? camera->GetRequiredComponent<EpipolarCoordinate>() : nullptr;
    RefineSampleLocation* refine = owner ? owner->GetRequiredComponent<RefineSampleLocation>() : nullptr;
    SetInputs(GetMaterial(), {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              refine ? refine->GetSources() : nullptr});
    pass = CreatePass(Description(kPassName, "MarkRayMarchingSamplesInStencil", true,
                                  RenderFlag::UnbindRenderTargetAfter, StencilUse::TestAndCount),
                      L"MarkRayMarchingSamples");
    // The dummy texture is created before the pass check, so it exists even when the pass does
    // not.
    dummy = Texture::Create(TextureDesc(kMaxSamplesInSlice, kEpipolarSlices, DXGI_FORMAT_R32G32B32A32_FLOAT,
                                        D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET),
                            L"DummyRTComponent");
    if (!pass)
        return;
    // The viewport has one pixel per sample and one row per epipolar slice, matching the dummy's
    // size.
    pass->SetRenderTargets({dummy}, {PassViewport(0.0f, 0.0f, float(kMaxSamplesInSlice), float(kEpipolarSlices))});
    pass->SetDepthTarget(epipolar ? epipolar->GetDepthStencil() : nullptr);
    pass->SetStencilRef(1);
    pass->AddRenderable(this);
}

MarkRayMarchingSamples::~MarkRayMarchingSamples()
{
    LeavePass(pass, this);
}
