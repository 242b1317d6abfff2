/*
 * Creates the additive pre-render passes the sky bodies draw in and gives their shared quad
 * materials a texture and sampler. Both functions depend on the application: CreateAdditivePass
 * returns null without a scheduler, and TextureQuadMaterial skips the sampler without a device.
 */
#include "world/SkyPassSupport.h"

#include "core/Application.h"
#include "core/RenderPassInit.h"
#include "graphics/BlendDescription.h"
#include "graphics/D3DClass.h"
#include "graphics/Material.h"
#include "graphics/RenderPassManager.h"
#include "graphics/SamplerDescription.h"
#include "graphics/TextureManager.h"

namespace SkyPassSupport
{
RenderPass* CreateAdditivePass(const std::wstring& name, const std::wstring& vertexShader,
                               const std::wstring& pixelShader, bool autoAssign)
{
    RenderPassManager* scheduler = Application::GetRenderPassManager();
    if (!scheduler)
        return nullptr;
    RenderPassInit description;
    description.UniqueName = name;
    // Both bits are set in one mask, one for each of the two file names below.
    description.ShaderInit.ShaderMask =
        ShaderType(uint32_t(ShaderType::VertexShader) | uint32_t(ShaderType::PixelShader));
    description.ShaderInit.VertexShader.Filename = vertexShader;
    description.ShaderInit.PixelShader.Filename = pixelShader;
    description.DepthStencilDesc.DepthEnable = FALSE;
    description.DepthStencilDesc.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ZERO;
    description.BlendDesc = AdditiveBlendDesc();
    description.RenderPassBucket = RenderPassBucket::PreRender;
    description.AutoAssign = autoAssign;
    return scheduler->CreateRenderPass(description);
}

void TextureQuadMaterial(Material* material, const std::wstring& textureName)
{
    // A material that already has a pixel texture was set up by an earlier body sharing it, so the
    // call stops; a null material is skipped too.
    if (!material || !material->GetTextures(Material::PixelStage).empty())
        return;
    material->AddTexture(Material::PixelStage, TextureManager::Instance()->Get(textureName));
    if (D3DClass* device = Application::GetD3DClass())
        material->AddSampler(device->GetSamplerState(
            DescribeSampler(D3D11_FILTER_MIN_MAG_MIP_LINEAR, D3D11_TEXTURE_ADDRESS_BORDER, D3D11_COMPARISON_NEVER, 1)));
}
}   // namespace SkyPassSupport
