#include "scene/ILight.h"

#include <string>

#include "core/Application.h"
#include "core/Configuration.h"
#include "graphics/D3DClass.h"
#include "graphics/Texture.h"
#include "graphics/TextureManager.h"

namespace
{
// Suffix of the next shadow-map array's name; the first light's array is "CascadeShadowMap0".
int g_shadowMapCounter = 0;
} // namespace

ILight::ILight(const DirectX::XMFLOAT4& colour)
    : m_colour(colour), m_use32Bit(Configuration::GetBool("ShadowMap.Use32Bit", false))
{
    CreateShadowMapArray();
}

void ILight::CreateShadowMapArray()
{
    D3DClass* device = Application::GetD3DClass();
    const UINT resolution = UINT(Configuration::GetInt("ShadowMap.Resolution", 0));
    const UINT cascades = UINT(Configuration::GetInt("ShadowMap.ShadowCascades", 0));
    const std::wstring name = L"CascadeShadowMap" + std::to_wstring(g_shadowMapCounter++);
    if (!device || resolution == 0 || cascades == 0)
        return;

    const D3D11_TEXTURE2D_DESC desc =
        Texture2DDesc(resolution, resolution, m_use32Bit ? DXGI_FORMAT_R32_TYPELESS : DXGI_FORMAT_R16_TYPELESS,
                      D3D11_BIND_DEPTH_STENCIL | D3D11_BIND_SHADER_RESOURCE, cascades);

    Texture record;
    record.name = name;
    record.description = desc;
    record.resource = device->CreateTexture2D(desc);
    if (!record.resource)
        return;
    D3D11_SHADER_RESOURCE_VIEW_DESC view{};
    view.Format = m_use32Bit ? DXGI_FORMAT_R32_FLOAT : DXGI_FORMAT_R16_UNORM;
    view.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2DARRAY;
    view.Texture2DArray.MipLevels = 1;
    view.Texture2DArray.ArraySize = cascades;
    record.shaderResourceView = device->CreateShaderResourceView(record.resource, &view);
    record.hasShaderResourceView = true;
    for (UINT slice = 0; slice < cascades; ++slice)
    {
        D3D11_DEPTH_STENCIL_VIEW_DESC depth{};
        depth.Format = m_use32Bit ? DXGI_FORMAT_D32_FLOAT : DXGI_FORMAT_D16_UNORM;
        depth.ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2DARRAY;
        depth.Texture2DArray.FirstArraySlice = slice;
        depth.Texture2DArray.ArraySize = 1;
        record.depthStencilViews.push_back(device->GetDepthStencilView(record.resource, depth));
    }
    record.hasDepthStencilViews = true;
    record.viewport = D3D11_VIEWPORT{0.0f, 0.0f, float(resolution), float(resolution), 0.0f, 1.0f};
    m_shadowMap = TextureManager::Instance()->Add(name, record);
}
