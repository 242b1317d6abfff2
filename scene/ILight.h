#pragma once

#include "platform/math/XMath.h"
#include "scene/Component.h"

class Texture;

// A light with a depth texture array of shadow cascades; components of type Component<ILight>
// attach to it. The shadow map belongs to the TextureManager.
class ILight : public ComponentOwner<ILight>
{
public:
    // Makes the shadow-map array ("ShadowMap.Resolution" square, "ShadowMap.ShadowCascades" slices,
    // at most 8), every slice cleared to depth 0 so that it shadows nothing until the shadow phase
    // first draws it (with shadows off it never does). With a resolution or slice count of 0 there is no array (logged once per process)
    // and GetShadowMap is null.
    explicit ILight(const DirectX::XMFLOAT4& colour);
    ~ILight() override = default;

    virtual DirectX::XMVECTOR GetPositionVector() const = 0;
    virtual DirectX::XMFLOAT3 GetPosition() const = 0;

    // The normalised light position through the matrix: (x/w, y/w, z/w, w) with (x, y) at most
    // 100 long; a point at w = 0 keeps its finite direction instead of becoming inf or NaN.
    DirectX::XMFLOAT4 GetScreenPosition(DirectX::FXMMATRIX viewProjection) const;
    // The same division and limit for an already transformed point.
    static DirectX::XMFLOAT4 ProjectToScreen(DirectX::FXMVECTOR clip);

    Texture* GetShadowMap() const { return m_shadowMap; }
    const DirectX::XMFLOAT4& GetColor() const { return m_colour; }
    void SetColor(const DirectX::XMFLOAT4& colour) { m_colour = colour; }

    // Suffix of the next shadow-map array's name: "CascadeShadowMap" + this number.
    static int GetShadowMapCounter();

protected:
    void CreateShadowMapArray();

    DirectX::XMFLOAT4 m_colour;
    bool m_use32Bit = false;
    void* m_unused = nullptr;
    Texture* m_shadowMap = nullptr;
};
