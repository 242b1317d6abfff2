#pragma once

#include <d3d11_1.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "scene/ILight.h"
#include "scene/LightAttributes.h"

class Camera;

// One shadow cascade: where it ends in view depth, its light view-projection (world to the
// cascade's clip space, row vectors, reversed depth) and the same as a texture matrix.
struct ShadowCascade
{
    float split = 0.0f;                             // unclamped; the next cascade starts here
    DirectX::XMFLOAT4X4 viewProjection{};
    DirectX::XMFLOAT4X4 shadowTextureMatrix{};      // world to (u, v, depth), stored transposed
    DirectX::XMFLOAT3 bias{};                       // tx, ty, tz of the orthographic projection
    DirectX::XMFLOAT3 scale{};                      // sx, sy, sz
    float startDistance = 0.0f;                     // published range, clamped to kMaxPublishedDistance
    float endDistance = 0.0f;
};

// A directional light with cascaded shadow maps. Every frame (per eye) the owner sets the
// direction, position and direction to light and calls UpdateCascades: the camera's depth range is
// split into cascades (a blend of logarithmic and uniform splits) and each slice gets a
// power-of-two, texel-snapped orthographic box in light space. The shadow-map phase draws every
// caster into one slice per cascade with this light's states; FillLightAttributes writes the
// 1024-byte block the sky and the scattering passes read.
// The cascade count is at most kMaxShadowCascades (more is logged and clamped); a resolution or
// count of 0 leaves the light without shadow maps (logged once).
class CascadeLightSource : public ILight
{
public:
    CascadeLightSource(float distance, uint32_t resolution, uint32_t cascadeCount, int firstRayMarchedCascade,
                       const DirectX::XMFLOAT4& colour);
    ~CascadeLightSource() override;

    // Light direction, position and direction to light, as the owner writes them.
    void SetDirection(const DirectX::XMFLOAT3& direction) { m_direction = direction; }
    void SetPosition(const DirectX::XMFLOAT3& position) { m_position = position; }
    void SetDirectionToLight(const DirectX::XMFLOAT4& directionToLight) { m_directionToLight = directionToLight; }
    const DirectX::XMFLOAT3& GetDirection() const { return m_direction; }
    // The position the owner wrote (w = 0).
    DirectX::XMVECTOR GetPositionVector() const override { return DirectX::XMLoadFloat3(&m_position); }
    DirectX::XMFLOAT3 GetPosition() const override { return m_position; }
    const DirectX::XMFLOAT4& GetDirectionToLight() const { return m_directionToLight; }

    // Refits the orientation and every cascade to the camera's current eye. A light travelling
    // along the x axis takes the z axis for its basis instead; a slice or box of no extent is
    // widened to a small one instead of dividing by zero.
    void UpdateCascades(Camera& camera);
    // Shadow viewport, depth-stencil (reference 0), rasterizer and blend states on the context.
    void ApplyShadowStates();
    // Writes the light-attribute block for the camera's current eye and returns it. The colour is
    // the light colour times intensity times 12.5; a light at w = 0 on screen puts no inf or NaN in.
    LightAttributes& FillLightAttributes(LightAttributes& destination, Camera& camera, float intensity) const;
    // One record per cascade, in order, as at offset 624 of the block.
    void GetCascadeRanges(CascadeRange* destination) const;

    int GetCascadeCount() const { return int(m_cascades.size()); }
    // The cascade's light view-projection; the index is clamped to the last cascade.
    DirectX::XMMATRIX GetCascadeMatrix(int index) const;
    Camera* GetCascadeCamera(int index) const;
    const DirectX::XMFLOAT4X4& GetLightOrientation() const { return m_orientation; }
    const std::vector<ShadowCascade>& GetCascades() const { return m_cascades; }
    std::vector<ShadowCascade>& GetCascades() { return m_cascades; }
    uint32_t GetResolution() const { return m_resolution; }
    float GetPartitionFactor() const { return m_partitionFactor; }
    float GetDistance() const { return m_distance; }
    int GetFirstRayMarchedCascade() const { return m_firstRayMarchedCascade; }
    ID3D11Buffer** GetLightAttributesBuffer() const { return m_lightAttributesBuffer; }
    // Cascades from this one on are also read away from lit surfaces (the light scattering marches
    // through them), so the shadow phase draws every caster there; by default none is.
    void SetFirstCascadeReadElsewhere(int cascade) { m_firstCascadeReadElsewhere = cascade; }
    int GetFirstCascadeReadElsewhere() const { return m_firstCascadeReadElsewhere; }

    // Ranges published to shaders stop here; the splits used for fitting do not.
    static constexpr float kMaxPublishedDistance = 300000.0f;

protected:
    float m_distance = 0.0f;
    int m_firstRayMarchedCascade = 0;
    int m_firstCascadeReadElsewhere = int(kMaxShadowCascades);
    DirectX::XMFLOAT3 m_position{};
    DirectX::XMFLOAT3 m_direction{0.0f, -1.0f, 0.0f};
    DirectX::XMFLOAT4 m_directionToLight{0.0f, 1.0f, 0.0f, 0.0f};
    uint32_t m_resolution = 0;
    uint32_t m_cascadeCount = 0;
    float m_partitionFactor = 0.95f;
    D3D11_VIEWPORT m_shadowViewport{};
    std::vector<ShadowCascade> m_cascades;
    // Never configured: only handed to the shadow passes, so they make no targets of their own.
    std::vector<std::unique_ptr<Camera>> m_cascadeCameras;
    DirectX::XMFLOAT4X4 m_orientation;
    ID3D11DepthStencilState** m_depthStencilState = nullptr;
    ID3D11RasterizerState** m_rasterizerState = nullptr;
    ID3D11BlendState** m_blendState = nullptr;
    ID3D11Buffer** m_lightAttributesBuffer = nullptr;

private:
    void FitCascade(uint32_t index, float sliceNear, float sliceFar, DirectX::FXMMATRIX view,
                    DirectX::CXMMATRIX projection, DirectX::CXMMATRIX lightRotation,
                    const DirectX::XMFLOAT3& cameraInLight);
};
