/*
 * Creates the slice-endpoints pass object. It gives the shared material its samplers, creates the
 * pass and its 1024 x 1 float4 target, and registers itself with the pass; the destructor
 * unregisters it.
 */
#include "world/SliceEndpoints.h"

#include "graphics/BufferContainerManager.h"
#include "graphics/FullScreenQuad.h"
#include "graphics/MaterialManager.h"
#include "graphics/RenderPass.h"
#include "graphics/Texture.h"
#include "scene/Camera.h"
#include "world/ScatteringPassSupport.h"

using namespace Scattering;

SliceEndpoints::SliceEndpoints(Camera* camera)
    : Renderable(MaterialManager::Instance()->Get(L"SliceEndpoints"), new FullScreenQuad(),
                 BufferContainerManager::Instance()->Get(L"cbLightScatteringContainer"), {kPassName}),
      CameraComponent(camera)
{
    // No texture inputs; the call only adds the scattering samplers if the shared material has
    // none yet.
    SetInputs(GetMaterial(), {});
    pass = CreatePass(Description(kPassName, "GenerateSliceEndpoints", true, RenderFlag::UnbindRenderTargetAfter,
                                  StencilUse::Off),
                      L"SliceEndpoints");
    target = Texture::Create(TextureDesc(kEpipolarSlices, 1, DXGI_FORMAT_R32G32B32A32_FLOAT,
                                         D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET),
                             kTargetName);
    // The target is made even without a pass; only attaching it and registering are skipped.
    if (!pass)
        return;
    pass->SetRenderTargets({target}, {PassViewport(0.0f, 0.0f, float(kEpipolarSlices), 1.0f)});
    pass->AddRenderable(this);
}

SliceEndpoints::~SliceEndpoints()
{
    LeavePass(pass, this);
}
