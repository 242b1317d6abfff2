/*
 * Component that draws the two optical-depth tables. The constructor builds a full-screen pass
 * that has no scheduler bucket and writes both tables at once, and Start draws it a single time.
 * Other code then reads the tables through the getters.
 */
#include "world/PrecomputeOpticalDepth.h"

#include "core/Application.h"
#include "graphics/BufferContainerManager.h"
#include "graphics/D3DClass.h"
#include "graphics/FullScreenQuad.h"
#include "graphics/MaterialManager.h"
#include "graphics/RenderPass.h"
#include "graphics/Texture.h"
#include "scene/GameObjectManager.h"
#include "world/ScatteringPassSupport.h"

using namespace Scattering;

PrecomputeOpticalDepth::PrecomputeOpticalDepth(GameObject* owner)
    : Renderable(MaterialManager::Instance()->Get(L"PrecomputeOpticalDepth"), new FullScreenQuad(),
                 BufferContainerManager::Instance()->Get(L"cbLightScatteringContainer"), {kPassName}),
      Component<GameObject>(owner)
{
    SetInputs(GetMaterial(), {});
    // No bucket: the scheduler never runs it; Start draws it once.
    pass = CreatePass(Description(kPassName, "PrecomputeNetDensityToAtmTop", false,
                                  RenderFlag::UnbindRenderTargetAfter, StencilUse::Off),
                      L"PrecomputeOpticalDepth");
    const uint32_t colour = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET;
    occluded = Texture::Create(TextureDesc(kTableSize, kTableSize, DXGI_FORMAT_R32G32_FLOAT, colour),
                               L"occludedNetDensityToAtmTopComponent");
    unoccluded = Texture::Create(TextureDesc(kTableSize, kTableSize, DXGI_FORMAT_R32G32_FLOAT, colour),
                                 L"unoccludedNetDensityToAtmTopComponent");
    if (!pass)
        return;
    // Both tables are bound as the two render targets of one pass, so a single full-screen draw
    // fills both; the viewport covers the whole 1024 x 1024 table.
    pass->SetRenderTargets({occluded, unoccluded}, {PassViewport(0.0f, 0.0f, float(kTableSize), float(kTableSize))});
    pass->AddRenderable(this);
}

PrecomputeOpticalDepth::~PrecomputeOpticalDepth()
{
    // Removes this object from the pass's draw list before it is deleted.
    LeavePass(pass, this);
}

void PrecomputeOpticalDepth::Start()
{
    D3DClass* device = Application::GetD3DClass();
    GameObjectManager* objects = Application::GetGameObjectManager();
    // drawCount rises only after a draw, so a Start without a pass or device leaves it at 0, and a
    // later Start tries again.
    if (!pass || !device || drawCount > 0)
        return;
    pass->Render(*device, objects ? objects->GetMainCamera() : nullptr, RenderFlag::UnbindRenderTargetAfter);
    ++drawCount;
}
