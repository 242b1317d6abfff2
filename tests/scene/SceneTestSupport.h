/*
 * Gtest assertion helpers that compare DirectX matrices, three-component vectors and quaternions
 * against an absolute tolerance and, on failure, print the values that differ. A small builder
 * turns an axis and angle into an XMFLOAT4 quaternion for the test tables.
 */
#pragma once
// Comparisons of the math types for the scene tests.
#include "platform/math/XMath.h"

#include <gtest/gtest.h>

#include <cmath>

inline ::testing::AssertionResult MatrixNear(DirectX::FXMMATRIX actual, const float (&expected)[4][4], float tolerance)
{
    // Entries are walked row by row and the first one out of tolerance ends the check. The negated
    // <= test also fails on NaN, which a plain > test would let pass.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!(std::fabs(actual.r[r].v[c] - expected[r][c]) <= tolerance))
                return ::testing::AssertionFailure()
                       << "entry (" << r << ", " << c << ") is " << actual.r[r].v[c] << ", expected " << expected[r][c];
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult MatrixNear(DirectX::FXMMATRIX actual, DirectX::FXMMATRIX expected, float tolerance)
{
    // Copies the expected matrix into a plain array so both overloads share one loop and one
    // message format.
    float e[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            e[r][c] = expected.r[r].v[c];
    return MatrixNear(actual, e, tolerance);
}

inline ::testing::AssertionResult Float3Near(const DirectX::XMFLOAT3& actual, const DirectX::XMFLOAT3& expected,
                                             float tolerance)
{
    // Each axis is bounded on its own: (1.000005, 2, 3) against (1, 2, 3) passes at 1e-5, while a
    // NaN component fails.
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance &&
        std::fabs(actual.z - expected.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") vs ("
                                         << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// q and -q are the same rotation.
inline ::testing::AssertionResult SameRotation(const DirectX::XMFLOAT4& actual, const DirectX::XMFLOAT4& expected,
                                               float tolerance)
{
    // The tolerance bounds the sum of the four differences, not each one. For example, actual (0,
    // 0, 0, -1) against expected (0, 0, 0, 1) gives same 2 and opposite 0, so the two still match.
    const float same = std::fabs(actual.x - expected.x) + std::fabs(actual.y - expected.y) +
                       std::fabs(actual.z - expected.z) + std::fabs(actual.w - expected.w);
    const float opposite = std::fabs(actual.x + expected.x) + std::fabs(actual.y + expected.y) +
                           std::fabs(actual.z + expected.z) + std::fabs(actual.w + expected.w);
    if (same <= tolerance || opposite <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ", " << actual.w
                                         << ") vs (" << expected.x << ", " << expected.y << ", " << expected.z << ", "
                                         << expected.w << ")";
}

inline DirectX::XMFLOAT4 AxisAngle(float x, float y, float z, float angle)
{
    DirectX::XMFLOAT4 q;
    // XMQuaternionRotationAxis normalises the axis, so (0, 2, 0) gives the same result as (0, 1,
    // 0). AxisAngle(0, 1, 0, pi/2) yields about (0, 0.7071, 0, 0.7071).
    DirectX::XMStoreFloat4(&q, DirectX::XMQuaternionRotationAxis(DirectX::XMVectorSet(x, y, z, 0.0f), angle));
    return q;
}
