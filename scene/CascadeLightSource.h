#pragma once

#include <d3d11_1.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "scene/ILight.h"

class Camera;

// One shadow cascade: where it ends in view depth and its light view-projection.
struct ShadowCascade
{
    float split = 0.0f;
    DirectX::XMFLOAT4X4 viewProjection{};
    DirectX::XMFLOAT4X4 shadowTextureMatrix{};
    DirectX::XMFLOAT3 bias{};
    DirectX::XMFLOAT3 scale{};
    float startDistance = 0.0f;
    float endDistance = 0.0f;
};

// A directional light with cascaded shadow maps: one depth slice, one light view-projection and one
// (unconfigured) camera per cascade, and its own shadow render states. So far only what the
// render-pass scheduler's shadow phase needs is here; the cascade fitting comes with the lights.
class CascadeLightSource : public ILight
{
public:
    CascadeLightSource(float distance, uint32_t resolution, uint32_t cascadeCount, int firstRayMarchedCascade,
                       const DirectX::XMFLOAT4& colour);
    ~CascadeLightSource() override;

    // Shadow viewport, depth-stencil (reference 0), rasterizer and blend states on the context.
    void ApplyShadowStates();

    int GetCascadeCount() const { return int(m_cascades.size()); }
    // The cascade's light view-projection; the index is clamped to the last cascade.
    DirectX::XMMATRIX GetCascadeMatrix(int index) const;
    Camera* GetCascadeCamera(int index) const;
    const DirectX::XMFLOAT4X4& GetLightOrientation() const { return m_orientation; }
    std::vector<ShadowCascade>& GetCascades() { return m_cascades; }

    DirectX::XMVECTOR GetPositionVector() const override { return DirectX::XMLoadFloat3(&m_position); }
    DirectX::XMFLOAT3 GetPosition() const override { return m_position; }

protected:
    float m_distance = 0.0f;
    int m_firstRayMarchedCascade = 0;
    DirectX::XMFLOAT3 m_position{};
    uint32_t m_resolution = 0;
    float m_partitionFactor = 0.95f;
    D3D11_VIEWPORT m_shadowViewport{};
    std::vector<ShadowCascade> m_cascades;
    std::vector<std::unique_ptr<Camera>> m_cascadeCameras;
    DirectX::XMFLOAT4X4 m_orientation;
    ID3D11DepthStencilState** m_depthStencilState = nullptr;
    ID3D11RasterizerState** m_rasterizerState = nullptr;
    ID3D11BlendState** m_blendState = nullptr;
};
