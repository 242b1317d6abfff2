/*
 * Checks the math helpers against fixed cases: rounding up to a power of two, eased interpolation
 * chosen by mode number with clamped results, an orthonormal basis built around a normal, and the
 * quaternion that rotates one unit vector onto another.
 */
#include "core/MathHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace DirectX;

TEST(MathHelpers, NextPowerOfTwo)
{
    struct Case
    {
        uint32_t in, out;
    };
    // Powers of two return themselves and 0 gives 0; inputs above 0x80000000 have no 32-bit power
    // of two above them, so they give 0.
    for (Case c : {Case{1, 1}, Case{5, 8}, Case{8, 8}, Case{0, 0}, Case{1000, 1024}, Case{0x80000000u, 0x80000000u},
                   Case{0x80000001u, 0}, Case{0xFFFFFFFFu, 0}})
        EXPECT_EQ(NextPowerOfTwo(c.in), c.out) << c.in;
}

TEST(MathHelpers, InterpolateEasedCurvesAndClamps)
{
    // Mode 1 runs linearly from 2 to 4, so t 0.5 gives 3; t outside 0 to 1 is held at the nearer
    // end, and NaN at the start.
    EXPECT_FLOAT_EQ(InterpolateEased(-1.0f, 1, 2.0f, 4.0f), 2.0f);
    EXPECT_FLOAT_EQ(InterpolateEased(0.5f, 1, 2.0f, 4.0f), 3.0f);
    EXPECT_FLOAT_EQ(InterpolateEased(2.0f, 1, 2.0f, 4.0f), 4.0f);
    EXPECT_FLOAT_EQ(InterpolateEased(std::numeric_limits<float>::quiet_NaN(), 1, 2.0f, 4.0f), 2.0f);
    // Exponential overshoots at the end (about 1.06) and is held at the target.
    EXPECT_FLOAT_EQ(InterpolateEased(1.0f, 2, 0.0f, 10.0f), 10.0f);
    // At t 0.5, mode 2 gives 10 * e^2.5 / 140, about 0.87.
    EXPECT_NEAR(InterpolateEased(0.5f, 2, 0.0f, 10.0f), 10.0f * std::exp(2.5f) / 140.0f, 1e-5f);
    // Mode 3 at t 0.5 gives a quarter of the span: 8 * 0.25 = 2.
    EXPECT_FLOAT_EQ(InterpolateEased(0.5f, 3, 0.0f, 8.0f), 2.0f);
    // Logarithmic is negative below 0.01 and held at the start.
    EXPECT_FLOAT_EQ(InterpolateEased(0.005f, 4, 1.0f, 3.0f), 1.0f);
    // Mode 7 returns the target outright.
    EXPECT_FLOAT_EQ(InterpolateEased(0.3f, 7, 1.0f, 3.0f), 3.0f);
    // With from above to, every result is to.
    EXPECT_FLOAT_EQ(InterpolateEased(0.25f, 1, 5.0f, 1.0f), 1.0f);
}

TEST(MathHelpers, OrthonormalBasis)
{
    XMFLOAT3 t1, t2;
    // For the normal +Y the basis is exact: t1 = (0, 0, -1) and t2 = (-1, 0, 0).
    ComputeOrthonormalBasis(XMFLOAT3(0, 1, 0), t1, t2);
    EXPECT_FLOAT_EQ(t1.x, 0);
    EXPECT_FLOAT_EQ(t1.y, 0);
    EXPECT_FLOAT_EQ(t1.z, -1);
    EXPECT_FLOAT_EQ(t2.x, -1);
    EXPECT_FLOAT_EQ(t2.y, 0);
    EXPECT_FLOAT_EQ(t2.z, 0);

    XMFLOAT3 n;
    XMStoreFloat3(&n, XMVector3Normalize(XMVectorSet(0.9f, 0.3f, -0.2f, 0)));
    ComputeOrthonormalBasis(n, t1, t2);
    XMVECTOR vn = XMLoadFloat3(&n), v1 = XMLoadFloat3(&t1), v2 = XMLoadFloat3(&t2);
    // For a general unit normal, the three vectors must be pairwise perpendicular, and t1 and t2
    // must have unit length.
    EXPECT_NEAR(Dot3(vn, v1), 0, 1e-6f);
    EXPECT_NEAR(Dot3(vn, v2), 0, 1e-6f);
    EXPECT_NEAR(Dot3(v1, v2), 0, 1e-6f);
    EXPECT_NEAR(Dot3(v1, v1), 1, 1e-6f);
    EXPECT_NEAR(Dot3(v2, v2), 1, 1e-6f);
}

TEST(MathHelpers, QuaternionBetweenVectorsTakesAOntoB)
{
    struct Case
    {
        XMFLOAT3 a, b;
    };
    // The cases cover ordinary angles and exactly opposite pairs, where no single rotation axis is
    // implied.
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}},
        {{0, 0, 1}, {0.6f, 0, 0.8f}},
        {{1, 2, 3}, {-3, 0.5f, 2}},
        {{0, 1, 0}, {0, -1, 0}},        // opposite
        {{1, 0, 0}, {-1, 0, 0}},        // opposite
        {{0.6f, 0.8f, 0}, {-0.6f, -0.8f, 0}},
    };
    for (const Case& c : cases)
    {
        XMVECTOR a = XMVector3Normalize(XMLoadFloat3(&c.a));
        XMVECTOR b = XMVector3Normalize(XMLoadFloat3(&c.b));
        XMVECTOR q = QuaternionBetweenVectors(a, b);
        // The result must be a unit quaternion that turns a onto b within 1e-5.
        EXPECT_NEAR(XMVectorGetX(XMVector4Length(q)), 1.0f, 1e-5f);
        XMVECTOR rotated = XMVector3Rotate(a, q);
        EXPECT_NEAR(XMVectorGetX(rotated), XMVectorGetX(b), 1e-5f);
        EXPECT_NEAR(XMVectorGetY(rotated), XMVectorGetY(b), 1e-5f);
        EXPECT_NEAR(XMVectorGetZ(rotated), XMVectorGetZ(b), 1e-5f);
    }
    XMVECTOR same = XMVectorSet(0, 0, 1, 0);
    XMVECTOR identity = QuaternionBetweenVectors(same, same);
    // Equal inputs give the identity rotation.
    EXPECT_TRUE(XMQuaternionIsIdentity(identity));
}
