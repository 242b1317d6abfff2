/*
 * Builds the pieces the scattering passes have in common. Description starts from the shared
 * full-screen pass, then overrides optimisation, the depth-stencil variant, blending and bucket,
 * and finally applies the scattering macros. CreatePass hands the result to the scheduler.
 * SetInputs and WriteMiscDynamic fill a pass object's material and per-draw constant block, and
 * LeavePass undoes the registration a pass object made.
 */
#include "world/ScatteringPassSupport.h"

#include <cstring>

#include "core/Application.h"
#include "graphics/BlendDescription.h"
#include "graphics/D3DClass.h"
#include "graphics/Material.h"
#include "graphics/RenderPass.h"
#include "graphics/RenderPassManager.h"
#include "scene/Renderable.h"
#include "shaders/LightScatterinMiscDynamic.hlsli"
#include "world/Firmament.h"
#include "world/PostProcessSupport.h"

namespace Scattering
{
D3D11_DEPTH_STENCIL_DESC DepthStencilDesc(StencilUse use)
{
    // Starts from the zeroed description, so fields not set below stay zero; depth is off in every
    // variant.
    D3D11_DEPTH_STENCIL_DESC desc = ZeroDepthStencilDesc();
    desc.DepthEnable = FALSE;
    desc.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ZERO;
    desc.DepthFunc = D3D11_COMPARISON_ALWAYS;
    desc.StencilEnable = use != StencilUse::Off;
    desc.StencilReadMask = use == StencilUse::Off ? 0 : 0xFF;
    desc.StencilWriteMask = use == StencilUse::Off ? 0 : 0xFF;
    D3D11_DEPTH_STENCILOP_DESC face{};
    face.StencilFailOp = D3D11_STENCIL_OP_KEEP;
    face.StencilDepthFailOp = D3D11_STENCIL_OP_KEEP;
    face.StencilPassOp =
        (use == StencilUse::Count || use == StencilUse::TestAndCount) ? D3D11_STENCIL_OP_INCR : D3D11_STENCIL_OP_KEEP;
    face.StencilFunc =
        (use == StencilUse::Test || use == StencilUse::TestAndCount) ? D3D11_COMPARISON_EQUAL : D3D11_COMPARISON_ALWAYS;
    // Front and back faces get the same ops, so the stencil behaves the same whichever way a
    // triangle winds.
    desc.FrontFace = face;
    desc.BackFace = face;
    return desc;
}

std::wstring BuiltPixelShader(const std::string& entry)
{
    // Each char is widened on its own, so "GenerateSliceEndpoints" becomes
    // L"psLightScatteringGenerateSliceEndpoints".
    return L"psLightScattering" + std::wstring(entry.begin(), entry.end());
}

RenderPassInit Description(const std::wstring& name, const std::string& entry, bool bucketed, RenderFlag postRenderWord,
                           StencilUse stencil, bool additive, bool optimize)
{
    RenderPassInit description = PostProcess::FullScreenPass(name, BuiltPixelShader(entry), entry, true, postRenderWord);
    // The built bytecode's entry point: the build compiles each entry into a file of its own.
    description.ShaderInit.PixelShader.UseOptimization = optimize;
    description.DepthStencilDesc = DepthStencilDesc(stencil);
    if (additive)
        description.BlendDesc = AdditiveBlendDesc();
    // Passes that are not bucketed get the zero bucket value rather than PostRender.
    description.RenderPassBucket = bucketed ? RenderPassBucket::PostRender : RenderPassBucket(0);
    Firmament::SetScatteringMacros(description);
    return description;
}

RenderPass* CreatePass(const RenderPassInit& description, const std::wstring& owner)
{
    RenderPassManager* scheduler = Application::GetRenderPassManager();
    if (!scheduler)
        return nullptr;
    RenderPass* pass = scheduler->CreateRenderPass(description);
    // Reports on the pass whether or not creation succeeded; the pointer is returned unchanged,
    // null included.
    PostProcess::ReportUnusablePass(pass, owner, description.UniqueName);
    return pass;
}

D3D11_TEXTURE2D_DESC TextureDesc(uint32_t width, uint32_t height, DXGI_FORMAT format, uint32_t bindFlags)
{
    D3D11_TEXTURE2D_DESC desc{};
    desc.Width = width;
    desc.Height = height;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = format;
    desc.SampleDesc.Count = 1;
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = bindFlags;
    return desc;
}

D3D11_VIEWPORT PassViewport(float x, float y, float width, float height)
{
    return D3D11_VIEWPORT{x, y, width, height, 0.0f, 1.0f};
}

void SetInputs(Material* material, const std::vector<Texture*>& inputs)
{
    if (!material)
        return;
    // Index i goes to slot i, so a null entry keeps its place and later inputs do not shift down.
    for (size_t slot = 0; slot < inputs.size(); ++slot)
        material->SetTexture(inputs[slot], uint32_t(slot));
    // The material is shared by name: a second pass object of the class finds the samplers there.
    if (material->GetSamplers(Material::PixelStage).empty())
        Firmament::AddScatteringSamplers(material);
}

void WriteMiscDynamic(ID3D11Buffer** buffer, const MiscDynamicValues& values)
{
    D3DClass* device = Application::GetD3DClass();
    if (!device || !buffer)
        return;
    LightScatteringMiscDynamic block;
    // Zeroing the whole block first leaves every field not set below at zero, padding included,
    // before it is copied into the buffer.
    std::memset(static_cast<void*>(&block), 0, sizeof(block));
    block.MinMaxSourceX = values.sourceX;
    block.MinMaxDestinationX = values.destinationX;
    block.RayMarchMinMaxResolution = values.minMaxResolution;
    block.MiscCascadeIndex = values.cascade;
    // When mapping fails nothing is copied and the buffer is not unmapped.
    if (void* data = device->MapConstantBuffer(buffer, D3D11_MAP_WRITE_DISCARD))
    {
        std::memcpy(data, &block, sizeof(block));
        device->UnmapConstantBuffer(buffer);
    }
}

void LeavePass(RenderPass* pass, const Renderable* renderable)
{
    if (!pass)
        return;
    // The callback is cleared before the renderable is removed, so the pass holds no call into the
    // departing object.
    pass->SetRenderCallback(nullptr);
    pass->RemoveRenderable(renderable);
}
}   // namespace Scattering
