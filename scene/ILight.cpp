#include "scene/ILight.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/Debug.h"
#include "graphics/D3DClass.h"
#include "graphics/Texture.h"
#include "graphics/TextureManager.h"

using namespace DirectX;

namespace
{
// Suffix of the next shadow-map array's name; the first light's array is "CascadeShadowMap0".
int g_shadowMapCounter = 0;
// Shadows off for want of a size is said once, not once per light.
bool g_reportedNoShadowMaps = false;
constexpr int kMaxSlices = 8;
constexpr float kMaxScreenPositionLength = 100.0f;
} // namespace

int ILight::GetShadowMapCounter()
{
    return g_shadowMapCounter;
}

XMFLOAT4 ILight::ProjectToScreen(FXMVECTOR clip)
{
    float x = XMVectorGetX(clip);
    float y = XMVectorGetY(clip);
    float z = XMVectorGetZ(clip);
    const float w = XMVectorGetW(clip);
    if (w != 0.0f)
    {
        x /= w;
        y /= w;
        z /= w;
    }
    // At w = 0 the point lies on the camera plane, infinitely far out on screen: instead of inf or
    // NaN its (x, y) direction goes to the limit like any other far point, and z stays as it is.
    const float length = std::sqrt(x * x + y * y);
    if (length > 0.0f && std::isfinite(length) && (length > kMaxScreenPositionLength || w == 0.0f))
    {
        x *= kMaxScreenPositionLength / length;
        y *= kMaxScreenPositionLength / length;
    }
    return XMFLOAT4(x, y, z, w);
}

XMFLOAT4 ILight::GetScreenPosition(FXMMATRIX viewProjection) const
{
    XMVECTOR position = GetPositionVector();
    const float length = XMVectorGetX(XMVector3Length(position));
    position = length > 0.0f ? XMVectorScale(position, 1.0f / length) : position;
    position = XMVectorSetW(position, 0.0f);
    return ProjectToScreen(XMVector4Transform(position, viewProjection));
}

ILight::ILight(const DirectX::XMFLOAT4& colour)
    : m_colour(colour), m_use32Bit(Configuration::GetBool("ShadowMap.Use32Bit", false))
{
    CreateShadowMapArray();
}

void ILight::CreateShadowMapArray()
{
    D3DClass* device = Application::GetD3DClass();
    const int resolution = std::max(Configuration::GetInt("ShadowMap.Resolution", 0), 0);
    int cascades = std::max(Configuration::GetInt("ShadowMap.ShadowCascades", 0), 0);
    if (cascades > kMaxSlices)
    {
        Debug::LogError("ShadowMap.ShadowCascades is " + std::to_string(cascades) + "; a light holds at most " +
                            std::to_string(kMaxSlices) + " cascades, so it uses " + std::to_string(kMaxSlices),
                        LogLevel::Error);
        cascades = kMaxSlices;
    }
    if (resolution == 0 || cascades == 0)
    {
        if (!g_reportedNoShadowMaps)
            Debug::LogError("ShadowMap.Resolution or ShadowMap.ShadowCascades is 0: lights cast no shadows", LogLevel::Warning);
        g_reportedNoShadowMaps = true;
        return;
    }
    if (!device)
        return;
    const std::wstring name = L"CascadeShadowMap" + std::to_wstring(g_shadowMapCounter);

    const D3D11_TEXTURE2D_DESC desc =
        Texture2DDesc(UINT(resolution), UINT(resolution), m_use32Bit ? DXGI_FORMAT_R32_TYPELESS : DXGI_FORMAT_R16_TYPELESS,
                      D3D11_BIND_DEPTH_STENCIL | D3D11_BIND_SHADER_RESOURCE, UINT(cascades));

    Texture record;
    record.name = name;
    record.description = desc;
    record.resource = device->CreateTexture2D(desc);
    if (!record.resource || !*record.resource)
        return;
    // The number moves on only for an array that exists, so the first light's is always ...0.
    ++g_shadowMapCounter;
    D3D11_SHADER_RESOURCE_VIEW_DESC view{};
    view.Format = m_use32Bit ? DXGI_FORMAT_R32_FLOAT : DXGI_FORMAT_R16_UNORM;
    view.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2DARRAY;
    view.Texture2DArray.MipLevels = 1;
    view.Texture2DArray.ArraySize = UINT(cascades);
    record.shaderResourceView = device->CreateShaderResourceView(record.resource, &view);
    record.hasShaderResourceView = true;
    for (UINT slice = 0; slice < UINT(cascades); ++slice)
    {
        D3D11_DEPTH_STENCIL_VIEW_DESC depth{};
        depth.Format = m_use32Bit ? DXGI_FORMAT_D32_FLOAT : DXGI_FORMAT_D16_UNORM;
        depth.ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2DARRAY;
        depth.Texture2DArray.FirstArraySlice = slice;
        depth.Texture2DArray.ArraySize = 1;
        record.depthStencilViews.push_back(device->GetDepthStencilView(record.resource, depth));
    }
    record.hasDepthStencilViews = true;
    // A new texture's contents are undefined; depth 0 is "nothing in front" in reversed depth.
    for (ID3D11DepthStencilView** slice : record.depthStencilViews)
        device->ClearDepthStencil(slice, D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL, 0.0f);
    record.viewport = D3D11_VIEWPORT{0.0f, 0.0f, float(resolution), float(resolution), 0.0f, 1.0f};
    m_shadowMap = TextureManager::Instance()->Add(name, record);
}
