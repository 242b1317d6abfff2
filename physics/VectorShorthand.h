#pragma once
// Short names for the loads, stores and dot products the collision code writes on every line.

#include "platform/math/XMath.h"

namespace VectorShorthand
{
inline DirectX::XMVECTOR Load(const DirectX::XMFLOAT3& v)
{
    return DirectX::XMLoadFloat3(&v);
}

inline DirectX::XMFLOAT3 Store(DirectX::FXMVECTOR v)
{
    DirectX::XMFLOAT3 result;
    DirectX::XMStoreFloat3(&result, v);
    return result;
}

inline float Dot(DirectX::FXMVECTOR a, DirectX::FXMVECTOR b)
{
    return DirectX::XMVectorGetX(DirectX::XMVector3Dot(a, b));
}

// A momentum or velocity kept as four floats: x, y, z of the vector and 0.
inline DirectX::XMFLOAT4 StoreMomentum(DirectX::FXMVECTOR v)
{
    return DirectX::XMFLOAT4(DirectX::XMVectorGetX(v), DirectX::XMVectorGetY(v), DirectX::XMVectorGetZ(v), 0.0f);
}
}   // namespace VectorShorthand
