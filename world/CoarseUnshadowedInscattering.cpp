/*
 * Sets up one full-screen draw that fills two epipolar textures, with one texel per sample of each
 * slice. It reads the linear depth, the slice endpoints, the epipolar coordinates, the camera
 * depth and the owner's two optical-depth tables. The constructor wires these inputs, creates the
 * pass and its targets, and registers this object with the pass; the destructor removes it again.
 * The camera components and the owner's tables must already be added when this component is built.
 */
#include "world/CoarseUnshadowedInscattering.h"

#include "graphics/FullScreenQuad.h"
#include "graphics/MaterialManager.h"
#include "graphics/RenderPass.h"
#include "graphics/Texture.h"
#include "scene/Camera.h"
#include "world/EpipolarCoordinate.h"
#include "world/LinearDepthBuffer.h"
#include "world/PrecomputeOpticalDepth.h"
#include "world/ScatteringPassSupport.h"
#include "world/SliceEndpoints.h"

using namespace Scattering;

CoarseUnshadowedInscattering::CoarseUnshadowedInscattering(GameObject* owner, Camera* camera,
                                                           BufferContainer* container)
    : Renderable(MaterialManager::Instance()->Get(L"CoarseUnshadowedInscattering"), new FullScreenQuad(), container,
                 {kPassName}),
      Component<GameObject>(owner)
{
    LinearDepthBuffer* linear = camera ? camera->GetRequiredComponent<LinearDepthBuffer>() : nullptr;
    SliceEndpoints* endpoints = camera ? camera->GetRequiredComponent<SliceEndpoints>() : nullptr;
    EpipolarCoordinate* epipolar = camera ? camera->GetRequiredComponent<EpipolarCoordinate>() : nullptr;
    PrecomputeOpticalDepth* tables = owner ? owner->GetRequiredComponent<PrecomputeOpticalDepth>() : nullptr;
    // The fourth input, which DoRayMarch fills with the shadow map, stays empty here. A missing
    // component leaves only its own input null and does not stop construction.
    SetInputs(GetMaterial(), {linear ? linear->GetTarget() : nullptr, endpoints ? endpoints->GetTarget() : nullptr,
                              epipolar ? epipolar->GetCoordinates() : nullptr, nullptr,
                              epipolar ? epipolar->GetCameraZ() : nullptr, tables ? tables->GetOccluded() : nullptr,
                              tables ? tables->GetUnoccluded() : nullptr});
    pass = CreatePass(Description(kPassName, "RenderCoarseUnshadowedInsctr", true,
                                  RenderFlag::ClearRenderTarget | RenderFlag::UnbindRenderTargetAfter,
                                  StencilUse::Test),
                      L"CoarseUnshadowedInscattering");
    const uint32_t colour = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET;
    inscattering = Texture::Create(
        TextureDesc(kMaxSamplesInSlice, kEpipolarSlices, DXGI_FORMAT_R16G16B16A16_FLOAT, colour),
        L"epipolarInscatteringComponent");
    extinction = Texture::Create(TextureDesc(kMaxSamplesInSlice, kEpipolarSlices, DXGI_FORMAT_R8G8B8A8_UNORM, colour),
                                 L"epipolarExtinctionComponent");
    // Without a pass the two textures still exist and the getters return them, but nothing ever
    // draws into them.
    if (!pass)
        return;
    pass->SetRenderTargets({inscattering, extinction},
                           {PassViewport(0.0f, 0.0f, float(kMaxSamplesInSlice), float(kEpipolarSlices))});
    // Shares EpipolarCoordinate's depth-stencil, so reference 1 limits the draw to the samples
    // that pass wrote.
    pass->SetDepthTarget(epipolar ? epipolar->GetDepthStencil() : nullptr);
    pass->SetStencilRef(1);
    pass->AddRenderable(this);
    pass->SetClearColor(
        DirectX::XMFLOAT4(kInscatteringClear, kInscatteringClear, kInscatteringClear, kInscatteringClear));
    // Target 1, the extinction texture, is cleared to white instead of to the common clear colour
    // set just above.
    pass->SetTargetClearColor(DirectX::XMFLOAT4(1.0f, 1.0f, 1.0f, 1.0f), 1);
}

CoarseUnshadowedInscattering::~CoarseUnshadowedInscattering()
{
    LeavePass(pass, this);
}
