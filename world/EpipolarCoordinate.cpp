/*
 * Creates the full-screen pass that maps every epipolar sample to a screen position and a
 * camera-space depth, reading the linear depth and the slice endpoints. Its depth-stencil is the
 * mask that later passes test: CoarseUnshadowedInscattering uses reference 1 and DoRayMarch
 * reference 2. Those passes also read its colour targets, so it must run before them.
 */
#include "world/EpipolarCoordinate.h"

#include "graphics/BufferContainerManager.h"
#include "graphics/FullScreenQuad.h"
#include "graphics/MaterialManager.h"
#include "graphics/RenderPass.h"
#include "graphics/Texture.h"
#include "scene/Camera.h"
#include "world/LinearDepthBuffer.h"
#include "world/ScatteringPassSupport.h"
#include "world/SliceEndpoints.h"

using namespace Scattering;

EpipolarCoordinate::EpipolarCoordinate(Camera* camera)
    : Renderable(MaterialManager::Instance()->Get(L"EpipolarCoordinate"), new FullScreenQuad(),
                 BufferContainerManager::Instance()->Get(L"cbLightScatteringContainer"), {kPassName}),
      CameraComponent(camera)
{
    LinearDepthBuffer* linear = camera ? camera->GetRequiredComponent<LinearDepthBuffer>() : nullptr;
    SliceEndpoints* endpoints = camera ? camera->GetRequiredComponent<SliceEndpoints>() : nullptr;
    // Exactly two inputs, in this order; either one is null when the camera lacks that component.
    SetInputs(GetMaterial(), {linear ? linear->GetTarget() : nullptr, endpoints ? endpoints->GetTarget() : nullptr});
    pass = CreatePass(Description(kPassName, "RenderCoordinateTexture", true,
                                  RenderFlag::ClearRenderTarget | RenderFlag::ClearDepthStencil |
                                      RenderFlag::UnbindRenderTargetAfter,
                                  StencilUse::Count),
                      L"EpipolarCoordinate");
    const uint32_t colour = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET;
    coordinates = Texture::Create(TextureDesc(kMaxSamplesInSlice, kEpipolarSlices, DXGI_FORMAT_R32G32_FLOAT, colour),
                                  L"EpipolarCoordinateComponent");
    cameraZ = Texture::Create(TextureDesc(kMaxSamplesInSlice, kEpipolarSlices, DXGI_FORMAT_R32_FLOAT, colour),
                              L"EpipolarCameraZSpaceComponent");
    depthStencil = Texture::Create(
        TextureDesc(kMaxSamplesInSlice, kEpipolarSlices, DXGI_FORMAT_D24_UNORM_S8_UINT, D3D11_BIND_DEPTH_STENCIL),
        L"EpipolarDepthStencilComponent");
    // Without a pass the three textures exist but are never written.
    if (!pass)
        return;
    const D3D11_VIEWPORT viewport = PassViewport(0.0f, 0.0f, float(kMaxSamplesInSlice), float(kEpipolarSlices));
    // Both colour targets share one viewport of samples by slices, and both take the clear colour
    // set below.
    pass->SetRenderTargets({coordinates, cameraZ}, {viewport});
    pass->SetDepthTarget(depthStencil);
    pass->AddRenderable(this);
    pass->SetClearColor(DirectX::XMFLOAT4(kClearValue, kClearValue, kClearValue, kClearValue));
    // Stencil only: the depth is neither tested nor written.
    pass->SetDepthClear(D3D11_CLEAR_STENCIL, 1.0f);
}

EpipolarCoordinate::~EpipolarCoordinate()
{
    LeavePass(pass, this);
}
