#pragma once
// Small shared pieces of vector arithmetic and easing.

#include "platform/math/XMath.h"

#include <cstdint>

// The shortest rotation that takes direction a onto direction b; opposite directions give a half
// turn about an axis perpendicular to both.
DirectX::XMVECTOR QuaternionBetweenVectors(const DirectX::XMVECTOR& a, const DirectX::XMVECTOR& b);
// Two tangents completing the unit normal n to a basis (t2 = n x t1).
void ComputeOrthonormalBasis(const DirectX::XMFLOAT3& n, DirectX::XMFLOAT3& t1, DirectX::XMFLOAT3& t2);
// Whether all four components are finite (neither infinite nor NaN).
bool IsFinite(DirectX::FXMVECTOR v);
// The smallest power of two not below v; 0 for 0 and for values above 2^31.
uint32_t NextPowerOfTwo(uint32_t v);
// from..to eased by curve (1 linear, 2 exponential, 3 quadratic, 4 logarithmic, else the end),
// t clamped to [0, 1] and the result held inside [from, to].
float InterpolateEased(float t, int curve, float from, float to);
