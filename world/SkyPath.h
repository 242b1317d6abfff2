#pragma once
// The daily path of the sun and the moon across the sky: both turn about an axis set by the
// latitude at one turn per in-game day, and are placed on their billboards by azimuth and
// elevation. Plain maths over the clock; no device.

#include "core/MyTime.h"
#include "platform/math/XMath.h"

namespace SkyPath
{
// 2 pi / 86400 in single precision: one turn per in-game day, radians per second.
constexpr float kAngularSpeed = 7.272205e-05f;
// 06:12:00: the light travels horizontally along +z.
constexpr float kSunriseSeconds = 22320.0f;

// (sin(pi/2) cos(phi), sin(phi), cos(pi/2) cos(phi)) with phi the latitude in radians, all in
// single precision (about (cos phi, sin phi, 0)).
DirectX::XMFLOAT3 RotationAxis(float latitudeDegrees);
// Seconds of the clock's time of day, less the offset, times the angular speed.
float DayAngle(const ClockTime& clock, float offsetSeconds);
// (0, 0, 1) turned by the angle about the unit axis: v cos a + (n x v) sin a + n (n . v)(1 - cos a).
DirectX::XMFLOAT3 TurnForward(float angle, const DirectX::XMFLOAT3& axis);
// The vector scaled to unit length; a zero vector stays zero.
DirectX::XMFLOAT3 Normalised(const DirectX::XMFLOAT3& v);
// (azimuth, elevation) in radians of a unit direction toward a sky object: straight up or down
// gives (0, pi/2). The sine and cosine inputs are clamped to [-1, 1], so rounding can never turn
// them into NaN.
DirectX::XMFLOAT2 AnglesOf(const DirectX::XMFLOAT3& toward);
}   // namespace SkyPath
