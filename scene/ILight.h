#pragma once

#include "platform/math/XMath.h"
#include "scene/Component.h"

class Texture;

// A light with a depth texture array of shadow cascades; components of type Component<ILight>
// attach to it. The shadow map belongs to the TextureManager.
class ILight : public ComponentOwner<ILight>
{
public:
    // Makes the shadow-map array ("ShadowMap.Resolution" square, "ShadowMap.ShadowCascades" slices).
    explicit ILight(const DirectX::XMFLOAT4& colour);
    ~ILight() override = default;

    virtual DirectX::XMVECTOR GetPositionVector() const = 0;
    virtual DirectX::XMFLOAT3 GetPosition() const = 0;

    Texture* GetShadowMap() const { return m_shadowMap; }
    const DirectX::XMFLOAT4& GetColor() const { return m_colour; }
    void SetColor(const DirectX::XMFLOAT4& colour) { m_colour = colour; }

protected:
    void CreateShadowMapArray();

    DirectX::XMFLOAT4 m_colour;
    bool m_use32Bit = false;
    void* m_unused = nullptr;
    Texture* m_shadowMap = nullptr;
};
