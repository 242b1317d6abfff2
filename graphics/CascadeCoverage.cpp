#include "graphics/CascadeCoverage.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "scene/CascadeLightSource.h"

using namespace DirectX;

namespace
{
// The lit surfaces' look-up moves a point this many texels of the cascade along its unit normal
// (the x texel edge, on all three axes).
constexpr float kNormalOffsetTexels = 1.5f;
// Room, in texels, for the point sample's rounding at a texel edge and the shaders' float error.
constexpr float kSlackTexels = 0.25f;
// Receiver boxes grow on each axis by this share of their largest coordinate there (plus as much
// in absolute units) for the interpolated positions' rounding.
constexpr float kReceiverPad = 1e-4f;
// Share of a cascade's depth range kept as room for the rounding of a projected depth.
constexpr float kDepthSlack = 1e-4f;

float Dot(const XMFLOAT3& a, const XMFLOAT3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

bool Finite(const XMFLOAT3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

float AxisValue(const XMFLOAT3& v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}
}   // namespace

CascadeCoverage::CascadeCoverage(const std::vector<ShadowCascade>& cascades, const XMFLOAT4X4& orientation,
                                 uint32_t mapResolution, int firstReadElsewhere)
    : m_firstReadElsewhere(firstReadElsewhere)
{
    for (int row = 0; row < 3; ++row)
        m_axes[row] = XMFLOAT3(orientation.m[row][0], orientation.m[row][1], orientation.m[row][2]);
    const float resolution = float(mapResolution);
    for (const ShadowCascade& cascade : cascades)
    {
        Box box;
        const XMFLOAT3& s = cascade.scale;
        const XMFLOAT3& t = cascade.bias;
        // The look-up takes clip x = lx * sx + tx in [-1, 1] (likewise y), depth lz * sz + tz in [0, 1].
        box.usable = mapResolution > 0 && s.x > 0.0f && s.y > 0.0f && s.z != 0.0f && Finite(s) && Finite(t);
        if (box.usable)
        {
            box.low = XMFLOAT3((-1.0f - t.x) / s.x, (-1.0f - t.y) / s.y, std::min(-t.z / s.z, (1.0f - t.z) / s.z));
            box.high = XMFLOAT3((1.0f - t.x) / s.x, (1.0f - t.y) / s.y, std::max(-t.z / s.z, (1.0f - t.z) / s.z));
            box.texelX = 2.0f / (s.x * resolution);
            box.texelY = 2.0f / (s.y * resolution);
            box.usable = Finite(box.low) && Finite(box.high) && std::isfinite(box.texelX) && std::isfinite(box.texelY);
        }
        m_boxes.push_back(box);
    }
}

void CascadeCoverage::AddReceiver(const XMFLOAT3& low, const XMFLOAT3& high)
{
    if (!Finite(low) || !Finite(high))
    {
        m_unknownReceiver = true;
        return;
    }
    auto pad = [](float a, float b) { return kReceiverPad * (1.0f + std::max(std::fabs(a), std::fabs(b))); };
    const XMFLOAT3 grow(pad(low.x, high.x), pad(low.y, high.y), pad(low.z, high.z));
    const XMFLOAT3 padLow(low.x - grow.x, low.y - grow.y, low.z - grow.z);
    const XMFLOAT3 padHigh(high.x + grow.x, high.y + grow.y, high.z + grow.z);
    if (!m_hasReceivers)
    {
        m_receiverLow = padLow;
        m_receiverHigh = padHigh;
        m_hasReceivers = true;
        return;
    }
    m_receiverLow = XMFLOAT3(std::min(m_receiverLow.x, padLow.x), std::min(m_receiverLow.y, padLow.y),
                             std::min(m_receiverLow.z, padLow.z));
    m_receiverHigh = XMFLOAT3(std::max(m_receiverHigh.x, padHigh.x), std::max(m_receiverHigh.y, padHigh.y),
                              std::max(m_receiverHigh.z, padHigh.z));
}

float CascadeCoverage::FarthestReach(const XMFLOAT3& centre, float axisDistance) const
{
    // The points within axisDistance of the line centre + t f form, at each t, a disk across f.
    // Along world axis i that disk spans axisDistance * sqrt(1 - f_i^2) either side of its centre
    // centre_i + t f_i; it can touch the receivers' box only while it overlaps [low_i, high_i]
    // there, which bounds t from above on every axis that f is not perpendicular to.
    const XMFLOAT3& f = m_axes[2];
    float reach = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 3; ++axis)
    {
        const float fi = AxisValue(f, axis);
        if (fi == 0.0f)
            continue;
        const float spread = axisDistance * std::sqrt(std::max(0.0f, 1.0f - fi * fi));
        const float c = AxisValue(centre, axis);
        const float bound = fi > 0.0f ? (AxisValue(m_receiverHigh, axis) + spread - c) / fi
                                      : (AxisValue(m_receiverLow, axis) - spread - c) / fi;
        reach = std::min(reach, bound);
    }
    return reach;
}

bool CascadeCoverage::CanSkip(const XMFLOAT3& centre, float radius, int cascade) const
{
    return IsBeyond(centre, radius, cascade) || IsCovered(centre, radius, cascade);
}

bool CascadeCoverage::IsBeyond(const XMFLOAT3& centre, float radius, int cascade) const
{
    if (cascade < 0 || cascade >= int(m_boxes.size()) || !(radius >= 0.0f) || !std::isfinite(radius) ||
        !Finite(centre))
        return false;
    const Box& own = m_boxes[size_t(cascade)];
    if (!own.usable)
        return false;
    // Every point of the sphere lies further along the light than the far end, by more than the
    // rounding of its projected depth.
    const float slack = kSlackTexels * own.texelX + kDepthSlack * (own.high.z - own.low.z);
    return Dot(centre, m_axes[2]) - radius > own.high.z + slack;
}

// Why a covered caster changes no pixel in cascade k. Work in light space (x, y across the light,
// z along it); let the caster lie in the sphere of centre c and radius R, and let a receiver point
// p with unit normal n pick cascade k. Its look-up point is p' = p + 1.5 e_k n (e_k: cascade k's x
// texel edge), sampled at the one texel that holds p'.
//  1. The caster wrote only texels whose centres its triangles cover, all within R of c across
//     the light, and the texel holding p' has its centre within half a texel diagonal h_k of p'.
//     So the caster can matter to p only if |p'.xy - c.xy| <= R + h_k.
//  2. It darkens p only if the depth it stored is nearer the light than p' (the depth bias only
//     lightens, and a caster before the box's near end is clamped onto it): p'.z > c.z - R.
//  3. Hence p lies within A = R + h_k + 1.5 e_k of the line c + t f across the light, at
//     t >= t0 = -(R + 1.5 e_k), and inside the receivers' box, so t <= t1 (FarthestReach).
//  4. If an earlier cascade j holds every point within 1.5 e_j of that cylinder piece, it holds
//     p + 1.5 e_j n, so p picks j or a cascade before it, never k, and the caster's draw into k is
//     read by no pixel. Each test below carries kSlackTexels more for rounding.
bool CascadeCoverage::IsCovered(const XMFLOAT3& centre, float radius, int cascade) const
{
    if (!IsActive() || cascade <= 0 || cascade >= int(m_boxes.size()) || cascade >= m_firstReadElsewhere)
        return false;
    if (!(radius >= 0.0f) || !std::isfinite(radius) || !Finite(centre))
        return false;
    const Box& own = m_boxes[size_t(cascade)];
    if (!own.usable)
        return false;
    const XMFLOAT3 c(Dot(centre, m_axes[0]), Dot(centre, m_axes[1]), Dot(centre, m_axes[2]));
    const float ownTexel = std::max(own.texelX, own.texelY);
    const float halfDiagonal = 0.5f * std::sqrt(own.texelX * own.texelX + own.texelY * own.texelY);
    const float across = radius + halfDiagonal + (kNormalOffsetTexels + kSlackTexels) * ownTexel;
    const float nearest = -(radius + (kNormalOffsetTexels + kSlackTexels) * own.texelX);
    const float farthest = std::max(FarthestReach(centre, across), nearest);
    if (!std::isfinite(farthest))
        return false;
    for (int j = 0; j < cascade; ++j)
    {
        const Box& earlier = m_boxes[size_t(j)];
        if (!earlier.usable)
            continue;
        const float margin = (kNormalOffsetTexels + kSlackTexels) * earlier.texelX;
        const float side = across + margin;
        if (c.x - side >= earlier.low.x && c.x + side <= earlier.high.x && c.y - side >= earlier.low.y &&
            c.y + side <= earlier.high.y && c.z + nearest - margin >= earlier.low.z &&
            c.z + farthest + margin <= earlier.high.z)
            return true;
    }
    return false;
}
