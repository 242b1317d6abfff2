#pragma once

#include <cstddef>

#include "platform/math/XMath.h"

// The 32-byte vertex of the sphere mesh; its texture coordinate is always (0, 0).
struct SphereVertex
{
    DirectX::XMFLOAT3 position;
    DirectX::XMFLOAT3 normal;
    DirectX::XMFLOAT2 uv;
};
static_assert(sizeof(SphereVertex) == 32, "SphereVertex is 32 bytes");
static_assert(offsetof(SphereVertex, normal) == 12 && offsetof(SphereVertex, uv) == 24, "SphereVertex offsets");
