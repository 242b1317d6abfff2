/*
 * Vector helpers over DirectXMath: a shortest-arc quaternion between two directions, an
 * orthonormal basis that serves its opposite-direction case, a finiteness test, a bit-smearing
 * power-of-two round-up and a clamped easing interpolation.
 */
#include "core/MathHelpers.h"

#include <cmath>
#include <cstring>

using namespace DirectX;

namespace
{
float FloatFromBits(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

const float kParallelDot = FloatFromBits(0x3F7FFFFE);   // 0.99999988
const float kBasisSwitch = FloatFromBits(0x3F13CD36);   // about 1/sqrt(3)
}   // namespace

bool IsFinite(FXMVECTOR v)
{
    return std::isfinite(XMVectorGetX(v)) && std::isfinite(XMVectorGetY(v)) && std::isfinite(XMVectorGetZ(v)) &&
           std::isfinite(XMVectorGetW(v));
}

XMVECTOR QuaternionBetweenVectors(const XMVECTOR& a, const XMVECTOR& b)
{
    // d is the raw dot product, which is the cosine of the angle only when a and b have unit
    // length.
    float d = Dot3(a, b);
    if (d > kParallelDot)
        return XMQuaternionIdentity();
    if (d < -kParallelDot)
    {
        // Any axis perpendicular to a turns it onto -a by half a turn.
        XMFLOAT3 n, t1, t2;
        XMStoreFloat3(&n, XMVector3Normalize(a));
        ComputeOrthonormalBasis(n, t1, t2);
        return XMVectorSet(t1.x, t1.y, t1.z, 0.0f);
    }
    XMVECTOR cross = XMVector3Cross(a, b);
    // w is |a||b|(1 + cos) and cross has length |a||b| sin, so normalizing gives the half-angle
    // quaternion; a = (1,0,0), b = (0,1,0) gives (0,0,1,1), a quarter turn about z.
    float w = std::sqrt(Dot3(a, a) * Dot3(b, b)) + d;
    return XMQuaternionNormalize(XMVectorSetW(cross, w));
}

void ComputeOrthonormalBasis(const XMFLOAT3& n, XMFLOAT3& t1, XMFLOAT3& t2)
{
    // Both choices are perpendicular to n, and the switch keeps the tangent's length above about
    // 0.577 for a unit n, so the normalization never divides by nearly zero.
    XMVECTOR tangent = std::fabs(n.x) >= kBasisSwitch ? XMVectorSet(n.y, -n.x, 0.0f, 0.0f)
                                                      : XMVectorSet(0.0f, n.z, -n.y, 0.0f);
    tangent = XMVector3Normalize(tangent);
    XMStoreFloat3(&t1, tangent);
    XMStoreFloat3(&t2, XMVector3Cross(XMLoadFloat3(&n), tangent));
}

uint32_t NextPowerOfTwo(uint32_t v)
{
    // Subtracting one first keeps exact powers: 8 becomes 7, smears to 7 and returns 8; 5 becomes
    // 4, smears to 7 and returns 8; 0 wraps to all ones and returns 0.
    uint32_t w = v - 1;
    w |= w >> 1;
    w |= w >> 2;
    w |= w >> 4;
    w |= w >> 8;
    w |= w >> 16;
    return w + 1;
}

float InterpolateEased(float t, int curve, float from, float to)
{
    float e = t > 0.0f ? t : 0.0f;
    if (e >= 1.0f)
        e = 1.0f;
    float f;
    switch (curve)
    {
    case 1: f = e; break;
    case 2: f = std::exp(5.0f * e) / 140.0f; break;
    case 3: f = e * e; break;
    case 4: f = std::log(100.0f * e) * 0.125f; break;
    default: f = 1.0f; break;
    }
    float r = from + (to - from) * f;
    if (r <= from)
        r = from;
    return r < to ? r : to;
}
