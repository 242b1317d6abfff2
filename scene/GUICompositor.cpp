#include "scene/GUICompositor.h"

#include "core/Debug.h"
#include "core/RenderPassInit.h"
#include "graphics/D3DClass.h"
#include "graphics/DeviceError.h"
#include "graphics/FullScreenQuad.h"
#include "graphics/Material.h"
#include "graphics/MaterialManager.h"
#include "graphics/RenderPass.h"
#include "graphics/RenderPassManager.h"
#include "graphics/ShaderStageBits.h"
#include "graphics/Texture.h"
#include "scene/GUILayer.h"
#include "scene/Renderable.h"

#include <string>

namespace
{
const wchar_t* const kPassName = L"GUIToCamera";

RenderPassInit DescribeGUIToCamera()
{
    RenderPassInit description = RenderPassManager::CopyPassDescription(kPassName);
    // The layer over the eye target: colour by the layer's alpha, alpha accumulated.
    description.BlendDesc = D3D11_BLEND_DESC{};
    D3D11_RENDER_TARGET_BLEND_DESC& blend = description.BlendDesc.RenderTarget[0];
    blend.BlendEnable = TRUE;
    blend.SrcBlend = D3D11_BLEND_SRC_ALPHA;
    blend.DestBlend = D3D11_BLEND_INV_SRC_ALPHA;
    blend.BlendOp = D3D11_BLEND_OP_ADD;
    blend.SrcBlendAlpha = D3D11_BLEND_ONE;
    blend.DestBlendAlpha = D3D11_BLEND_INV_SRC_ALPHA;
    blend.BlendOpAlpha = D3D11_BLEND_OP_ADD;
    blend.RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_ALL;
    return description;
}
}   // namespace

GUICompositor::GUICompositor(D3DClass* device, RenderPassManager* scheduler) : device(device)
{
    targetMaterial = MaterialManager::Instance()->Get(L"GUIToCameraTarget");

    const RenderPassInit description = DescribeGUIToCamera();
    pass = new RenderPass();
    pass->Init(description);
    if (scheduler)
        scheduler->RegisterRenderPass(pass, description.UniqueName, 0, description.RenderCallFlags);
    else
        ownedPass.reset(pass);

    if (device)
        targetMaterial->AddSampler(device->GetSamplerState(RenderPassManager::CopySamplerDesc(), -1));

    fullScreenQuad = std::make_unique<FullScreenQuad>();
    pass->AddRenderable(new Renderable(targetMaterial, fullScreenQuad.get(), nullptr, {}));
}

GUICompositor::~GUICompositor() = default;

void GUICompositor::Composite(Camera* camera, Texture* layerImage)
{
    targetMaterial->SetTextures(ShaderStageBits::kDrawingStages, {});
    targetMaterial->AddTexture(Material::PixelStage, layerImage);
    pass->Render(*device, camera, RenderFlag::NoFlags);
}

void GUICompositor::Unregister(GUILayer* layer)
{
    for (size_t i = 0; i < layers.size();)
    {
        if (layers[i] == layer)
        {
            layers[i] = layers.back();
            layers.pop_back();
            continue;
        }
        ++i;
    }
}

void GUICompositor::Render(Camera* camera)
{
    if (!device)
        return;
    device->BeginEvent(L"GUI");
    static const float kTransparent[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (GUILayer* layer : layers)
    {
        Texture* texture = layer->GetTextTexture();
        if (!texture)
            continue;

        // A hidden layer draws nothing, and blending its transparent texture would change nothing.
        if (layer->IsHidden())
            continue;
        layer->UpdateElements();
        Texture* cache = layer->GetCacheTexture();
        const bool cached = cache && cache->IsValid();
        if (!layer->TakeContentChange() && cached)
        {
            // Nothing changed since the last drawing: the cache shows it again, and the shared
            // layer texture stays transparent for the next layer.
            Composite(camera, cache);
            continue;
        }

        const uint64_t id = layer->GetId();
        // Made on demand: nothing when the layer has its target already.
        device->CreateLayerRenderTarget(id, *texture);
        // Text in the layer's layout units: scaled like its quads.
        device->BeginLayerDraw(id, layer->GetScale());
        layer->DrawElements(*device);
        const HRESULT drawn = device->EndLayerDraw(id);
        if (FAILED(drawn))
        {
            if (reportedLayers.insert(id).second)
                Debug::LogError("Drawing the text of GUI layer " + std::to_string(id) +
                                    " failed; its target is made again. " + DeviceError::Text(drawn),
                                LogLevel::Warning);
            // A lost Direct2D target reports the failure here; the next frame gets a fresh one.
            device->RecreateLayerRenderTarget(id, *texture);
            layer->InvalidateContent();
        }
        else if (cached)
        {
            device->CopyResource(*cache, *texture);
        }

        Composite(camera, texture);
        device->ClearRenderTarget(*texture, kTransparent);
    }
    device->EndEvent();
}
