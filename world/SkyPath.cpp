/*
 * Computes the sky bodies' positions as plain maths. The clock gives a day angle, the forward
 * vector is turned by it about the latitude axis, and AnglesOf converts the resulting direction
 * into billboard angles.
 */
#include "world/SkyPath.h"

#include <algorithm>
#include <cmath>

using namespace DirectX;

namespace SkyPath
{
namespace
{
constexpr float kDegreesToRadians = 0.01745329f;
// Beyond this height the azimuth is meaningless; the billboard then faces straight up or down.
constexpr float kPoleHeight = 0.999f;
}   // namespace

XMFLOAT3 RotationAxis(float latitudeDegrees)
{
    const float phi = latitudeDegrees * kDegreesToRadians;
    return XMFLOAT3(std::sin(XM_PIDIV2) * std::cos(phi), std::sin(phi), std::cos(XM_PIDIV2) * std::cos(phi));
}

float DayAngle(const ClockTime& clock, float offsetSeconds)
{
    // At 12:00 with the sunrise offset, t = 43200 - 22320 = 20880 s, about 1.518 rad; at 06:12:00
    // the angle is 0.
    const float t = float(clock.hour * 3600 + clock.minute * 60) + clock.seconds - offsetSeconds;
    return t * kAngularSpeed;
}

XMFLOAT3 TurnForward(float angle, const XMFLOAT3& n)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // v = (0, 0, 1): n x v = (n.y, -n.x, 0) and n . v = n.z.
    const float along = n.z * (1.0f - c);
    return XMFLOAT3(n.y * s + n.x * along, -n.x * s + n.y * along, c + n.z * along);
}

XMFLOAT3 Normalised(const XMFLOAT3& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Written as a negated comparison so that a NaN length also gives the zero vector.
    if (!(length > 0.0f))
        return XMFLOAT3(0.0f, 0.0f, 0.0f);
    return XMFLOAT3(v.x / length, v.y / length, v.z / length);
}

XMFLOAT2 AnglesOf(const XMFLOAT3& toward)
{
    if (std::fabs(toward.y) > kPoleHeight)
        return XMFLOAT2(0.0f, XM_PIDIV2);
    const float elevation = std::asin(std::clamp(toward.y, -1.0f, 1.0f));
    const float cosine = std::cos(elevation);
    float azimuth = cosine > 0.0f ? std::acos(std::clamp(toward.z / cosine, -1.0f, 1.0f)) : 0.0f;
    // acos only covers 0 to pi, so directions with negative x are mirrored: (1, 0, 0) gives pi/2
    // and (-1, 0, 0) gives 3pi/2.
    if (toward.x < 0.0f)
        azimuth = XM_2PI - azimuth;
    return XMFLOAT2(azimuth, elevation);
}
}   // namespace SkyPath
