/*
 * Sets up the full-screen apply step for one camera. The constructor sizes the depth-break texture
 * and the eye-image copy to the camera, then gathers eight inputs from two places: the camera's
 * linear-depth, slice-endpoint and epipolar components, and the sky's coarse-inscattering and
 * optical-depth components. It then joins its own pass, whose callback copies whichever camera is
 * being rendered into the copy. OnResize keeps both textures at the camera's size, and the
 * destructor leaves the pass.
 */
#include "world/UnwrapAndApply.h"

#include "core/Debug.h"
#include "graphics/BufferContainerManager.h"
#include "graphics/FullScreenQuad.h"
#include "graphics/MaterialManager.h"
#include "graphics/RenderPass.h"
#include "graphics/Texture.h"
#include "scene/Camera.h"
#include "world/CoarseUnshadowedInscattering.h"
#include "world/EpipolarCoordinate.h"
#include "world/Firmament.h"
#include "world/LinearDepthBuffer.h"
#include "world/PostProcessSupport.h"
#include "world/PrecomputeOpticalDepth.h"
#include "world/ScatteringPassSupport.h"
#include "world/SliceEndpoints.h"

using namespace Scattering;

UnwrapAndApply::UnwrapAndApply(Camera* camera, Firmament* sky)
    : Renderable(MaterialManager::Instance()->Get(L"UnwrapAndApply"), new FullScreenQuad(),
                 BufferContainerManager::Instance()->Get(L"cbLightScatteringContainer"), {kPassName}),
      CameraComponent(camera), camera(camera)
{
    // Without a camera nothing is created, so the pass and both textures stay null.
    if (!camera)
        return;
    depthBreaks = Texture::Create(TextureDesc(PostProcess::CameraWidth(*camera), PostProcess::CameraHeight(*camera),
                                              DXGI_FORMAT_D24_UNORM_S8_UINT, D3D11_BIND_DEPTH_STENCIL),
                                  L"DepthBreaksDetection");
    const D3D11_TEXTURE2D_DESC colour = PostProcess::ColourDesc(*camera);
    // A zero width means the camera has no image of its own, so sceneCopy stays null and the pass
    // is left unwired below.
    if (colour.Width == 0)
        Debug::LogError("UnwrapAndApply: the camera draws into no image of its own; the scattering is not applied",
                        LogLevel::Error);
    else
        sceneCopy = Texture::Create(colour, L"tmpBackbufferLightScattering");

    LinearDepthBuffer* linear = camera->GetRequiredComponent<LinearDepthBuffer>();
    SliceEndpoints* endpoints = camera->GetRequiredComponent<SliceEndpoints>();
    EpipolarCoordinate* epipolar = camera->GetRequiredComponent<EpipolarCoordinate>();
    // Without a sky, or when a component is missing, the matching entries in the input list are
    // null.
    CoarseUnshadowedInscattering* coarse = sky ? sky->GetRequiredComponent<CoarseUnshadowedInscattering>() : nullptr;
    PrecomputeOpticalDepth* tables = sky ? sky->GetRequiredComponent<PrecomputeOpticalDepth>() : nullptr;
    SetInputs(GetMaterial(),
              {linear ? linear->GetTarget() : nullptr, endpoints ? endpoints->GetTarget() : nullptr, sceneCopy,
               coarse ? coarse->GetInscattering() : nullptr, epipolar ? epipolar->GetCameraZ() : nullptr,
               tables ? tables->GetOccluded() : nullptr, tables ? tables->GetUnoccluded() : nullptr,
               coarse ? coarse->GetExtinction() : nullptr});
    // The camera's depth buffer has no stencil: the count goes into "DepthBreaksDetection", bound
    // with the camera's image and cleared here, so that the depth-break pass tests what was counted.
    pass = CreatePass(Description(kPassName, "ApplyInscatteredRadiance", true,
                                  RenderFlag::UnbindShaderResourcesAfter | RenderFlag::UnbindRenderTargetAfter |
                                      RenderFlag::BindDepthStencilView | RenderFlag::ClearDepthStencil,
                                  StencilUse::Count),
                      L"UnwrapAndApply");
    if (!pass || !sceneCopy)
        return;
    pass->SetDepthTarget(depthBreaks);
    // Depth and stencil are both cleared each time the pass binds depthBreaks, so each frame's
    // count starts afresh.
    pass->SetDepthClear(D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL, 0.0f);
    pass->AddRenderable(this);
    // The callback captures the texture pointer rather than this.
    Texture* copy = sceneCopy;
    pass->SetRenderCallback([copy](RenderPass&, Camera* rendered) { PostProcess::CopyCameraImages(rendered, copy, nullptr); });
}

UnwrapAndApply::~UnwrapAndApply()
{
    // Takes this renderable out of the pass it joined in the constructor.
    LeavePass(pass, this);
}

void UnwrapAndApply::OnResize()
{
    if (!camera)
        return;
    const uint32_t width = PostProcess::CameraWidth(*camera);
    const uint32_t height = PostProcess::CameraHeight(*camera);
    // Each texture is checked, since either may be missing after an early return in the
    // constructor.
    if (sceneCopy)
        sceneCopy->Resize(width, height);
    if (depthBreaks)
        depthBreaks->Resize(width, height);
}
