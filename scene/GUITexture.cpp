/*
 * Gives each image element a material of its own, with one linear, clamped sampler, and swaps the
 * texture that material samples. Showing the image is a separate visibility step taken after the
 * swap.
 */
#include "scene/GUITexture.h"

#include "core/Application.h"
#include "graphics/D3DClass.h"
#include "graphics/Material.h"
#include "graphics/MaterialManager.h"
#include "graphics/ShaderStageBits.h"

#include <string>

namespace
{
Material* ImageMaterial(uint64_t elementId)
{
    // The element id in the name keeps each element's material apart, so changing one image's
    // texture cannot alter another's.
    Material* material = MaterialManager::Instance()->Get(L"GUITexture" + std::to_wstring(elementId));
    // Linear, clamped, top mip only (LOD range 0 to 0).
    D3D11_SAMPLER_DESC sampler{};
    sampler.Filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR;
    sampler.AddressU = sampler.AddressV = sampler.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
    sampler.ComparisonFunc = D3D11_COMPARISON_NEVER;   // no comparison; 0 is not a valid value
    // Without a device the material gets no sampler at all.
    if (D3DClass* device = Application::GetD3DClass())
        material->AddSampler(device->GetSamplerState(sampler, -1));
    return material;
}
}   // namespace

GUITexture::GUITexture() : GUIElement(ImageMaterial)
{
    placement = kRelative;
}

void GUITexture::SetTextureAndShow(Texture* texture)
{
    SetTexture(texture);
    SetVisible(true);
}

void GUITexture::SetTexture(Texture* texture)
{
    Material* material = GetMaterial();
    if (!material)
        return;
    // Clearing every drawing stage first leaves the new texture as the only one bound, even after
    // repeated calls.
    material->SetTextures(ShaderStageBits::kDrawingStages, {});
    material->AddTexture(Material::PixelStage, texture);
}
