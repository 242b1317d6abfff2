/*
 * Builds one ray-march draw into a shared RGBA32F epipolar target. Inputs come from the camera's
 * epipolar components, the sun's min/max and cascade shadow maps, and the owner's optical-depth
 * tables and slice directions. Firmament passes the same misc buffer to every instance and to
 * FixDepthBreaks. BeforeDraw clears the target only for the instance marked first and writes this
 * instance's values into that shared buffer. Later instances therefore add to what earlier ones
 * drew instead of replacing it.
 */
#include "world/DoRayMarch.h"

#include "core/Application.h"
#include "graphics/BufferContainerManager.h"
#include "graphics/D3DClass.h"
#include "graphics/FullScreenQuad.h"
#include "graphics/MaterialManager.h"
#include "graphics/RenderPass.h"
#include "graphics/Texture.h"
#include "scene/Camera.h"
#include "scene/CascadeLightSource.h"
#include "world/EpipolarCoordinate.h"
#include "world/LinearDepthBuffer.h"
#include "world/MinMaxShadowMap.h"
#include "world/PrecomputeOpticalDepth.h"
#include "world/ScatteringPassSupport.h"
#include "world/SliceUVDirAndOrigin.h"

using namespace Scattering;

DoRayMarch::DoRayMarch(GameObject* owner, Camera* camera, CascadeLightSource* light, uint32_t cascade,
                       ID3D11Buffer** miscDynamic, bool isFirst)
    : Renderable(MaterialManager::Instance()->Get(L"InitialScatteredLight"), new FullScreenQuad(),
                 BufferContainerManager::Instance()->Get(L"cbLightScatteringContainer"), {}),
      Component<GameObject>(owner), isFirst(isFirst), cascade(cascade), miscDynamic(miscDynamic)
{
    LinearDepthBuffer* linear = camera ? camera->GetRequiredComponent<LinearDepthBuffer>() : nullptr;
    EpipolarCoordinate* epipolar = camera ? camera->GetRequiredComponent<EpipolarCoordinate>() : nullptr;
    MinMaxShadowMap* minMax = light ? light->GetRequiredComponent<MinMaxShadowMap>() : nullptr;
    PrecomputeOpticalDepth* tables = owner ? owner->GetRequiredComponent<PrecomputeOpticalDepth>() : nullptr;
    SliceUVDirAndOrigin* slices = owner ? owner->GetRequiredComponent<SliceUVDirAndOrigin>() : nullptr;
    // The shader walks the min/max tree down from its largest step: that step goes with the draw.
    minMaxResolution = minMax ? float(minMax->GetMinMaxResolution()) : 0.0f;
    // Only min/max level 0 of this instance's cascade is bound. A missing light or component
    // leaves just that input null.
    SetInputs(GetMaterial(),
              {linear ? linear->GetTarget() : nullptr, minMax ? minMax->GetMinMaxTexture(0, cascade) : nullptr,
               epipolar ? epipolar->GetCoordinates() : nullptr, light ? light->GetShadowMap() : nullptr,
               epipolar ? epipolar->GetCameraZ() : nullptr, tables ? tables->GetOccluded() : nullptr,
               tables ? tables->GetUnoccluded() : nullptr, slices ? slices->GetTarget() : nullptr});
    // There is no ClearRenderTarget flag: the target keeps what earlier cascades drew, and the
    // first instance clears it itself in BeforeDraw.
    pass = CreatePass(Description(kPassName, "RayMarchMinMaxOpt", true,
                                  RenderFlag::UnbindShaderResourcesAfter | RenderFlag::UnbindRenderTargetAfter,
                                  StencilUse::Test, true, false),
                      L"DoRayMarch");
    target = Texture::Create(TextureDesc(kMaxSamplesInSlice, kEpipolarSlices, DXGI_FORMAT_R32G32B32A32_FLOAT,
                                         D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET),
                             L"InitialScatteredLightComponent");
    if (!pass)
        return;
    pass->SetRenderTargets({target}, {PassViewport(0.0f, 0.0f, float(kMaxSamplesInSlice), float(kEpipolarSlices))});
    pass->SetDepthTarget(epipolar ? epipolar->GetDepthStencil() : nullptr);
    // Reference 2 selects the samples marked for marching in the shared epipolar depth-stencil.
    pass->SetStencilRef(2);
    pass->AddRenderable(this);
    pass->SetRenderCallback([this](RenderPass&, Camera*) { BeforeDraw(); });
}

DoRayMarch::~DoRayMarch()
{
    LeavePass(pass, this);
}

void DoRayMarch::BeforeDraw()
{
    D3DClass* device = Application::GetD3DClass();
    // Without a device the draw goes ahead with neither the clear nor the buffer write.
    if (!device)
        return;
    if (isFirst && target)
    {
        const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        // Zeroing starts the sum from black for this cascade and any that follow.
        device->ClearRenderTarget(*target, zero);
    }
    // The buffer is shared, so each draw rewrites it with its own values just before it runs. For
    // a min/max resolution of 256 and cascade 2 the four floats are 0, 0, 256, 2.
    WriteMiscDynamic(miscDynamic, {0, 0, minMaxResolution, float(cascade)});
}
