/*
 * Builds viewports from integer, float, unsigned or paired sizes and positions, turning every
 * value into the float that the D3D11 viewport record stores. The constructor without a position
 * keeps the top-left corner at its member default of zero.
 */
#include "scene/Viewport.h"

// In these initialisers the parameter names hide the members, so width(static_cast<float>(width))
// converts the argument. Note the order: size first, then x and y.
Viewport::Viewport(int width, int height, int x, int y, float minDepth, float maxDepth)
    : topLeftX(static_cast<float>(x)), topLeftY(static_cast<float>(y)), width(static_cast<float>(width)),
      height(static_cast<float>(height)), minDepth(minDepth), maxDepth(maxDepth)
{
}

Viewport::Viewport(float width, float height, float x, float y, float minDepth, float maxDepth)
    : topLeftX(x), topLeftY(y), width(width), height(height), minDepth(minDepth), maxDepth(maxDepth)
{
}

// With no position given, the viewport starts at (0, 0) and covers width by height from that
// corner.
Viewport::Viewport(uint32_t width, uint32_t height, float minDepth, float maxDepth)
    : width(static_cast<float>(width)), height(static_cast<float>(height)), minDepth(minDepth), maxDepth(maxDepth)
{
}

Viewport::Viewport(const DirectX::XMFLOAT2& size, const DirectX::XMFLOAT2& position, float minDepth, float maxDepth)
    : topLeftX(position.x), topLeftY(position.y), width(size.x), height(size.y), minDepth(minDepth), maxDepth(maxDepth)
{
}

Viewport::Viewport(const DirectX::XMINT2& size, const DirectX::XMINT2& position, float minDepth, float maxDepth)
    : topLeftX(static_cast<float>(position.x)), topLeftY(static_cast<float>(position.y)),
      width(static_cast<float>(size.x)), height(static_cast<float>(size.y)), minDepth(minDepth), maxDepth(maxDepth)
{
}
