#include "world/Reflective.h"

#include <cstdint>
#include <vector>

#include "core/Application.h"
#include "core/Configuration.h"
#include "graphics/D3DClass.h"
#include "graphics/Texture.h"
#include "graphics/TextureManager.h"
#include "scene/ILight.h"
#include "scene/PhongShading.h"

namespace
{
const wchar_t* const kFullLightMapName = L"FullLightMap";

// The process-wide placeholder, once made.
Texture* g_fullLightMap = nullptr;
}   // namespace

Reflective::Reflective()
{
    TextureManager* textures = TextureManager::Instance();
    m_diffuse = textures->Get(L"defaultWhite.dds");
    m_normalMap = textures->Get(L"dummyNormalMap.dds");
    m_third = textures->Get(L"defaultWhite.dds");
    PhongShading::RegisterMaterial(this);
    BindResources();
}

Reflective::~Reflective()
{
    PhongShading::UnregisterMaterial(this);
}

std::vector<std::wstring> Reflective::GetRenderPasses()
{
    return {L"ReflectiveFloorPass"};
}

void Reflective::BindResources()
{
    ClearTextures();
    ClearSamplers();
    D3DClass* device = Application::GetD3DClass();
    auto sampler = [device](const D3D11_SAMPLER_DESC& desc)
    { return device ? device->GetSamplerState(desc) : nullptr; };

    AddSampler(sampler(PhongShading::DiffuseSampler()));
    SetTexture(m_diffuse, 0);
    if (m_shadowMap)
    {
        SetTexture(m_shadowMap, 1);
        AddSampler(sampler(PhongShading::ShadowSampler()));
        AddSampler(sampler(PhongShading::ShadowComparisonSampler()));
    }
    else
    {
        SetTexture(GetFullLightMap(), 1);
    }
    SetTexture(m_normalMap, 2);
    SetTexture(m_third, 3);
}

void Reflective::SetShadowMap(ILight* light)
{
    m_shadowMap = light ? light->GetShadowMap() : nullptr;
    BindResources();
}

Texture* Reflective::GetFullLightMap()
{
    if (g_fullLightMap)
        return g_fullLightMap;
    D3DClass* device = Application::GetD3DClass();
    if (!device)
        return nullptr;
    const int resolution = Configuration::GetInt("ShadowMap.Resolution", 0);
    const int cascades = Configuration::GetInt("ShadowMap.ShadowCascades", 0);
    const bool use32Bit = Configuration::GetBool("ShadowMap.Use32Bit", false);

    const UINT edge = UINT(resolution > 0 ? resolution : 0);
    const D3D11_TEXTURE2D_DESC desc =
        Texture2DDesc(edge, edge, use32Bit ? DXGI_FORMAT_R32_TYPELESS : DXGI_FORMAT_R16_TYPELESS,
                      D3D11_BIND_SHADER_RESOURCE, UINT(cascades > 0 ? cascades : 0));

    // Zero depth everywhere, one record per slice.
    const UINT rowPitch = (use32Bit ? 4u : 2u) * desc.Width;
    const UINT slicePitch = rowPitch * desc.Height;
    std::vector<uint8_t> zeros(slicePitch);
    std::vector<D3D11_SUBRESOURCE_DATA> slices(desc.ArraySize,
                                               D3D11_SUBRESOURCE_DATA{zeros.data(), rowPitch, slicePitch});
    ID3D11Resource** resource = device->CreateTexture2D(desc, slices.empty() ? nullptr : slices.data());
    if (!resource || !*resource)
        return nullptr;

    D3D11_SHADER_RESOURCE_VIEW_DESC view{};
    view.Format = use32Bit ? DXGI_FORMAT_R32_FLOAT : DXGI_FORMAT_R16_UNORM;
    view.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2DARRAY;
    view.Texture2DArray.MostDetailedMip = 0;
    view.Texture2DArray.MipLevels = 1;
    view.Texture2DArray.FirstArraySlice = 0;
    view.Texture2DArray.ArraySize = desc.ArraySize;
    g_fullLightMap = Texture::CreateFromResourceWithViewDesc(resource, kFullLightMapName, view);
    return g_fullLightMap;
}
