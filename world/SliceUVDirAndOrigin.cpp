/*
 * Creates the pass object that fills one row per light cascade for every epipolar slice, with the
 * linear depth and slice-endpoint targets of the camera's components as its material inputs. The
 * pass draws only into rows from the given first cascade on, and the destructor takes the object
 * off the pass.
 */
#include "world/SliceUVDirAndOrigin.h"

#include <algorithm>

#include "graphics/BufferContainerManager.h"
#include "graphics/FullScreenQuad.h"
#include "graphics/MaterialManager.h"
#include "graphics/RenderPass.h"
#include "graphics/Texture.h"
#include "scene/Camera.h"
#include "scene/CascadeLightSource.h"
#include "world/LinearDepthBuffer.h"
#include "world/ScatteringPassSupport.h"
#include "world/SliceEndpoints.h"

using namespace Scattering;

SliceUVDirAndOrigin::SliceUVDirAndOrigin(GameObject* owner, Camera* camera, CascadeLightSource* light,
                                         int32_t firstCascade)
    : Renderable(MaterialManager::Instance()->Get(L"SliceUVDirAndOrig"), new FullScreenQuad(),
                 BufferContainerManager::Instance()->Get(L"cbLightScatteringContainer"), {kPassName}),
      Component<GameObject>(owner)
{
    // Without a camera both inputs stay null and their slots are left empty.
    LinearDepthBuffer* linear = camera ? camera->GetRequiredComponent<LinearDepthBuffer>() : nullptr;
    SliceEndpoints* endpoints = camera ? camera->GetRequiredComponent<SliceEndpoints>() : nullptr;
    SetInputs(GetMaterial(), {linear ? linear->GetTarget() : nullptr, endpoints ? endpoints->GetTarget() : nullptr});
    pass = CreatePass(Description(kPassName, "RenderSliceUVDirInShadowMapTexture", true,
                                  RenderFlag::UnbindRenderTargetAfter, StencilUse::Off),
                      L"SliceUVDirAndOrigin");
    // A light without cascades still gets one row, so that the texture can be made; the caller keeps
    // the first cascade within the cascades there are.
    const int32_t cascades = std::max(light ? light->GetCascadeCount() : 0, 1);
    // Example: with 4 cascades, firstCascade 6 clamps to row 3 and firstCascade -2 clamps to row
    // 0.
    const int32_t first = std::clamp(firstCascade, 0, cascades - 1);
    target = Texture::Create(TextureDesc(kEpipolarSlices, uint32_t(cascades), DXGI_FORMAT_R32G32B32A32_FLOAT,
                                         D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET),
                             L"SliceUVDirAndOriginComponent");
    if (!pass)
        return;
    // The viewport starts at row first and covers the rows after it: with 4 cascades and first 1
    // it is y 1, height 3, and this pass leaves row 0 as it is.
    pass->SetRenderTargets({target},
                           {PassViewport(0.0f, float(first), float(kEpipolarSlices), float(cascades - first))});
    pass->AddRenderable(this);
}

SliceUVDirAndOrigin::~SliceUVDirAndOrigin()
{
    LeavePass(pass, this);
}
