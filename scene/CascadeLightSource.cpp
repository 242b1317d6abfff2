#include "scene/CascadeLightSource.h"

#include <algorithm>

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/RenderPassInit.h"
#include "graphics/D3DClass.h"
#include "scene/Camera.h"

using namespace DirectX;

CascadeLightSource::CascadeLightSource(float distance, uint32_t resolution, uint32_t cascadeCount,
                                       int firstRayMarchedCascade, const XMFLOAT4& colour)
    : ILight(colour), m_distance(distance), m_firstRayMarchedCascade(firstRayMarchedCascade), m_resolution(resolution),
      m_partitionFactor(Configuration::GetFloat("ShadowMap.CascadePartitionFactor", 0.95f)),
      m_shadowViewport{0.0f, 0.0f, float(resolution), float(resolution), 0.0f, 1.0f}, m_cascades(cascadeCount)
{
    XMStoreFloat4x4(&m_orientation, XMMatrixIdentity());
    for (uint32_t i = 0; i < cascadeCount; ++i)
        m_cascadeCameras.push_back(std::make_unique<Camera>());

    D3DClass* device = Application::GetD3DClass();
    if (!device)
        return;
    // Reversed depth: nearer to the light is greater.
    D3D11_DEPTH_STENCIL_DESC depth = DefaultDepthStencilDesc();
    depth.DepthFunc = D3D11_COMPARISON_GREATER;
    m_depthStencilState = device->GetDepthStencilState(depth);
    D3D11_RASTERIZER_DESC rasterizer = DefaultRasterizerDesc();
    rasterizer.CullMode = D3D11_CULL_NONE;
    rasterizer.DepthClipEnable = FALSE;
    m_rasterizerState = device->GetRasterizerState(rasterizer);
    m_blendState = device->GetBlendState(SetDefaultBlendDesc());
}

CascadeLightSource::~CascadeLightSource() = default;

void CascadeLightSource::ApplyShadowStates()
{
    D3DClass* device = Application::GetD3DClass();
    if (!device || !device->GetDeviceContext())
        return;
    device->GetDeviceContext()->RSSetViewports(1, &m_shadowViewport);
    device->SetDepthStencilState(m_depthStencilState, 0);
    device->SetRasterizerState(m_rasterizerState);
    device->SetBlendState(m_blendState, nullptr, 0xffffffff);
}

XMMATRIX CascadeLightSource::GetCascadeMatrix(int index) const
{
    if (m_cascades.empty())
        return XMMatrixIdentity();
    index = std::clamp(index, 0, int(m_cascades.size()) - 1);
    return XMLoadFloat4x4(&m_cascades[size_t(index)].viewProjection);
}

Camera* CascadeLightSource::GetCascadeCamera(int index) const
{
    if (m_cascadeCameras.empty())
        return nullptr;
    index = std::clamp(index, 0, int(m_cascadeCameras.size()) - 1);
    return m_cascadeCameras[size_t(index)].get();
}
