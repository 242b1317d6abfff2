#pragma once
// A viewport laid out like D3D11_VIEWPORT (top-left x, y, width, height, minimum and maximum depth),
// used by cameras and render targets and handed to the device as it is.
#include "platform/math/XMath.h"

#include <cstddef>
#include <cstdint>

#include <d3d11.h>

class Viewport
{
public:
    Viewport() = default;
    Viewport(int width, int height, int x, int y, float minDepth, float maxDepth);
    Viewport(float width, float height, float x, float y, float minDepth, float maxDepth);
    Viewport(uint32_t width, uint32_t height, float minDepth, float maxDepth);
    Viewport(const DirectX::XMFLOAT2& size, const DirectX::XMFLOAT2& position, float minDepth, float maxDepth);
    Viewport(const DirectX::XMINT2& size, const DirectX::XMINT2& position, float minDepth, float maxDepth);

    float GetTopLeftX() const { return topLeftX; }
    float GetTopLeftY() const { return topLeftY; }
    float GetWidth() const { return width; }
    float GetHeight() const { return height; }
    float GetMinDepth() const { return minDepth; }
    float GetMaxDepth() const { return maxDepth; }

    D3D11_VIEWPORT GetViewport() const { return D3D11_VIEWPORT{topLeftX, topLeftY, width, height, minDepth, maxDepth}; }
    // The record itself, for device calls that take an array of viewports.
    const D3D11_VIEWPORT* AsD3D() const { return reinterpret_cast<const D3D11_VIEWPORT*>(this); }

private:
    float topLeftX = 0.0f;
    float topLeftY = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float minDepth = 0.0f;
    float maxDepth = 1.0f;
};
static_assert(sizeof(Viewport) == sizeof(D3D11_VIEWPORT), "Viewport is laid out like D3D11_VIEWPORT");
