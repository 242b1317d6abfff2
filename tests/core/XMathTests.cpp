/*
 * Checks the vector, matrix, quaternion, projection and half-float routines reached through
 * XMath.h against values worked out by hand. Two helpers compare each vector lane or matrix
 * element within a tolerance, and every test builds its inputs directly, calls the routine and
 * compares. Matrices follow the row-vector convention, so in a product the left factor is applied
 * first. The tests share no state and need no order.
 */
#include "platform/math/XMath.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace DirectX;

namespace
{
// Each lane is checked on its own so a failure names the lane; a tolerance of 0 demands exact
// equality, as the zero-normalisation test uses.
void ExpectVectorNear(FXMVECTOR actual, float x, float y, float z, float w, float tolerance = 1e-5f)
{
    EXPECT_NEAR(XMVectorGetX(actual), x, tolerance);
    EXPECT_NEAR(XMVectorGetY(actual), y, tolerance);
    EXPECT_NEAR(XMVectorGetZ(actual), z, tolerance);
    EXPECT_NEAR(XMVectorGetW(actual), w, tolerance);
}

void ExpectMatrixNear(FXMMATRIX a, CXMMATRIX b, float tolerance = 1e-5f)
{
    // Walks all 16 elements row by row and streams the row and column into any failure message.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(a.r[i][j], b.r[i][j], tolerance) << "row " << i << " column " << j;
}
}   // namespace

TEST(XMath, DotCrossLengthAndNormalize)
{
    XMVECTOR a = XMVectorSet(1, 2, 3, 0);
    XMVECTOR b = XMVectorSet(4, -5, 6, 0);
    // 1*4 + 2*(-5) + 3*6 = 12; the cross product is (2*6 - 3*(-5), 3*4 - 1*6, 1*(-5) - 2*4) = (27,
    // 6, -13).
    EXPECT_FLOAT_EQ(XMVectorGetX(XMVector3Dot(a, b)), 12.0f);
    ExpectVectorNear(XMVector3Cross(a, b), 27, 6, -13, 0);
    // The 3D length ignores w = 99: sqrt(9 + 16 + 144) = 13.
    EXPECT_FLOAT_EQ(XMVectorGetX(XMVector3Length(XMVectorSet(3, 4, 12, 99))), 13.0f);
    ExpectVectorNear(XMVector3Normalize(XMVectorSet(0, 3, 4, 0)), 0, 0.6f, 0.8f, 0);
}

TEST(XMath, NormalizingZeroGivesZeroNotNaN)
{
    // Tolerance 0: the result must be exact zeros, so any NaN lane fails.
    ExpectVectorNear(XMVector3Normalize(XMVectorZero()), 0, 0, 0, 0, 0);
    ExpectVectorNear(XMVector4Normalize(XMVectorZero()), 0, 0, 0, 0, 0);
    ExpectVectorNear(XMQuaternionNormalize(XMVectorZero()), 0, 0, 0, 0, 0);
}

TEST(XMath, RowVectorsTransformLeftToRight)
{
    // Scale, then rotate a quarter turn about y, then translate: applied in the order multiplied.
    XMMATRIX m = XMMatrixScaling(2, 2, 2) * XMMatrixRotationY(XM_PIDIV2) * XMMatrixTranslation(10, 0, 0);
    // (1,0,0) scaled to (2,0,0); a left-handed quarter turn about y takes +x to -z; then +10 on x.
    ExpectVectorNear(XMVector3TransformCoord(XMVectorSet(1, 0, 0, 0), m), 10, 0, -2, 1);
    // Normals ignore the translation.
    ExpectVectorNear(XMVector3TransformNormal(XMVectorSet(1, 0, 0, 0), m), 0, 0, -2, 0);
}

TEST(XMath, MatrixTimesInverseIsIdentity)
{
    XMMATRIX m = XMMatrixRotationRollPitchYaw(0.3f, -1.1f, 0.7f) * XMMatrixScaling(1.5f, 0.5f, 3.0f) *
                 XMMatrixTranslation(-4, 12, 7.5f);
    XMVECTOR determinant;
    XMMATRIX inverse = XMMatrixInverse(&determinant, m);
    // A rotation has determinant 1 and translation does not change it, so only the scales remain:
    // 1.5 * 0.5 * 3 = 2.25.
    EXPECT_NEAR(XMVectorGetX(determinant), 1.5f * 0.5f * 3.0f, 1e-4f);
    ExpectMatrixNear(m * inverse, XMMatrixIdentity(), 1e-5f);
    ExpectMatrixNear(inverse * m, XMMatrixIdentity(), 1e-5f);
}

TEST(XMath, DeterminantOfHandComputedMatrix)
{
    // XMMatrixSet fills rows in order, so every element above the diagonal is 0; the determinant
    // is then the diagonal product 2 * 3 * 6 * 1 = 36.
    XMMATRIX m = XMMatrixSet(2, 0, 0, 0, 1, 3, 0, 0, 4, 5, 6, 0, 7, 8, 9, 1);
    EXPECT_FLOAT_EQ(XMVectorGetX(XMMatrixDeterminant(m)), 36.0f);
    // A double transpose only moves values, so tolerance 0 is expected to hold.
    ExpectMatrixNear(XMMatrixTranspose(XMMatrixTranspose(m)), m, 0);
}

TEST(XMath, QuaternionRotationMatchesMatrix)
{
    XMVECTOR axis = XMVector3Normalize(XMVectorSet(1, 2, -0.5f, 0));
    float angle = 1.234f;
    XMVECTOR q = XMQuaternionRotationAxis(axis, angle);
    XMMATRIX fromQuaternion = XMMatrixRotationQuaternion(q);
    XMVECTOR p = XMVectorSet(0.3f, -2.0f, 5.0f, 0);
    XMVECTOR byMatrix = XMVector3TransformNormal(p, fromQuaternion);
    XMVECTOR byQuaternion = XMVector3Rotate(p, q);
    ExpectVectorNear(byQuaternion, XMVectorGetX(byMatrix), XMVectorGetY(byMatrix), XMVectorGetZ(byMatrix), 0);
    // The rotation axis stays fixed; the rotation keeps lengths.
    ExpectVectorNear(XMVector3Rotate(axis, q), XMVectorGetX(axis), XMVectorGetY(axis), XMVectorGetZ(axis), 0);
    EXPECT_NEAR(XMVectorGetX(XMVector3Length(byQuaternion)), XMVectorGetX(XMVector3Length(p)), 1e-5f);
    // And the matrix converts back to the same rotation.
    XMVECTOR back = XMQuaternionRotationMatrix(fromQuaternion);
    // q and -q are the same rotation and the conversion may return either; flipping back to match
    // the sign of w lets the lanes be compared directly.
    float sign = XMVectorGetW(back) * XMVectorGetW(q) < 0 ? -1.0f : 1.0f;
    ExpectVectorNear(XMVectorScale(back, sign), XMVectorGetX(q), XMVectorGetY(q), XMVectorGetZ(q), XMVectorGetW(q));
}

TEST(XMath, QuaternionMultiplyComposesInMatrixOrder)
{
    XMVECTOR a = XMQuaternionRotationAxis(XMVectorSet(1, 0, 0, 0), 0.8f);
    XMVECTOR b = XMQuaternionRotationAxis(XMVectorSet(0, 1, 0, 0), -0.4f);
    // The product with a on the left matches X then Y, so a is the rotation applied first.
    XMMATRIX expected = XMMatrixRotationX(0.8f) * XMMatrixRotationY(-0.4f);
    ExpectMatrixNear(XMMatrixRotationQuaternion(XMQuaternionMultiply(a, b)), expected);
    // Roll, then pitch, then yaw.
    ExpectMatrixNear(XMMatrixRotationRollPitchYaw(0.2f, 0.5f, -0.3f),
                     XMMatrixRotationZ(-0.3f) * XMMatrixRotationX(0.2f) * XMMatrixRotationY(0.5f));
}

TEST(XMath, QuaternionSlerpHalfwayAndShortestPath)
{
    XMVECTOR a = XMQuaternionIdentity();
    XMVECTOR b = XMQuaternionRotationAxis(XMVectorSet(0, 0, 1, 0), XM_PIDIV2);
    // Halfway between the identity and a quarter turn about z is an eighth turn about z.
    XMVECTOR half = XMQuaternionSlerp(a, b, 0.5f);
    XMVECTOR expected = XMQuaternionRotationAxis(XMVectorSet(0, 0, 1, 0), XM_PIDIV4);
    ExpectVectorNear(half, XMVectorGetX(expected), XMVectorGetY(expected), XMVectorGetZ(expected),
                     XMVectorGetW(expected));
    // -b is the same rotation; slerp takes the short way to it as well.
    ExpectVectorNear(XMQuaternionSlerp(a, XMVectorNegate(b), 0.5f), XMVectorGetX(expected), XMVectorGetY(expected),
                     XMVectorGetZ(expected), XMVectorGetW(expected));
}

TEST(XMath, LookAtAndPerspectiveLeftHanded)
{
    XMMATRIX view = XMMatrixLookAtLH(XMVectorSet(0, 0, -10, 1), XMVectorSet(0, 0, 0, 1), XMVectorSet(0, 1, 0, 0));
    // The origin lies 10 units in front of the eye, on the +z view axis.
    ExpectVectorNear(XMVector3TransformCoord(XMVectorSet(0, 0, 0, 1), view), 0, 0, 10, 1);
    // +x of the world stays to the right.
    ExpectVectorNear(XMVector3TransformCoord(XMVectorSet(1, 0, 0, 1), view), 1, 0, 10, 1);

    // A 90 degree vertical field, aspect 2, near plane 1 and far plane 100.
    XMMATRIX projection = XMMatrixPerspectiveFovLH(XM_PIDIV2, 2.0f, 1.0f, 100.0f);
    EXPECT_NEAR(XMVectorGetZ(XMVector3TransformCoord(XMVectorSet(0, 0, 1, 1), projection)), 0.0f, 1e-6f);
    EXPECT_NEAR(XMVectorGetZ(XMVector3TransformCoord(XMVectorSet(0, 0, 100, 1), projection)), 1.0f, 1e-6f);
    // With a 90 degree vertical field and aspect 2, a point at 45 degrees up lands on the top edge.
    EXPECT_NEAR(XMVectorGetY(XMVector3TransformCoord(XMVectorSet(0, 10, 10, 1), projection)), 1.0f, 1e-5f);
    // At depth 10 the half-height is tan(45 degrees) * 10 = 10 and the half-width is twice that,
    // 20, so x = 20 lands on the right edge.
    EXPECT_NEAR(XMVectorGetX(XMVector3TransformCoord(XMVectorSet(20, 0, 10, 1), projection)), 1.0f, 1e-5f);
    // Swapped planes give reversed depth: near at 1, far at 0.
    XMMATRIX reversed = XMMatrixPerspectiveFovLH(XM_PIDIV2, 2.0f, 100.0f, 1.0f);
    EXPECT_NEAR(XMVectorGetZ(XMVector3TransformCoord(XMVectorSet(0, 0, 1, 1), reversed)), 1.0f, 1e-5f);
    EXPECT_NEAR(XMVectorGetZ(XMVector3TransformCoord(XMVectorSet(0, 0, 100, 1), reversed)), 0.0f, 1e-5f);
}

TEST(XMath, OrthographicMapsBoxToClipSpace)
{
    // A 20 by 10 box with depth 0 to 50: (10, -5, 50) is the right, bottom, far corner, giving
    // (10/10, -5/5, 50/50) = (1, -1, 1).
    XMMATRIX m = XMMatrixOrthographicLH(20, 10, 0, 50);
    ExpectVectorNear(XMVector3TransformCoord(XMVectorSet(10, -5, 50, 1), m), 1, -1, 1, 1);
    // Left 0, right 100, bottom 0, top 50, depth 1 to 11: the point (0, 50, 1) is the left, top,
    // near corner.
    XMMATRIX offCenter = XMMatrixOrthographicOffCenterLH(0, 100, 0, 50, 1, 11);
    ExpectVectorNear(XMVector3TransformCoord(XMVectorSet(0, 50, 1, 1), offCenter), -1, 1, 0, 1);
}

TEST(XMath, DecomposeRecoversScaleRotationTranslation)
{
    XMVECTOR q = XMQuaternionRotationRollPitchYaw(0.4f, 1.2f, -0.2f);
    XMMATRIX m = XMMatrixScaling(2, 3, 4) * XMMatrixRotationQuaternion(q) * XMMatrixTranslation(5, 6, 7);
    XMVECTOR scale, rotation, translation;
    // ASSERT stops the test so the comparisons below never read outputs a failed decomposition
    // left unset.
    ASSERT_TRUE(XMMatrixDecompose(&scale, &rotation, &translation, m));
    ExpectVectorNear(scale, 2, 3, 4, 0, 1e-5f);
    ExpectVectorNear(translation, 5, 6, 7, 1);
    float sign = XMVectorGetW(rotation) * XMVectorGetW(q) < 0 ? -1.0f : 1.0f;
    ExpectVectorNear(XMVectorScale(rotation, sign), XMVectorGetX(q), XMVectorGetY(q), XMVectorGetZ(q), XMVectorGetW(q));
}

TEST(XMath, HalfFloatsConvertBothWays)
{
    using PackedVector::XMConvertFloatToHalf;
    using PackedVector::XMConvertHalfToFloat;
    struct Case
    {
        const char* name;
        float value;
        uint16_t half;
    };
    // 2^-14 and 2^-24 are the smallest normal and smallest subnormal half values.
    const float smallestNormal = std::ldexp(1.0f, -14);
    const float smallestSubnormal = std::ldexp(1.0f, -24);
    // In [1, 2) a half step is 2^-10, so 1 + 2^-11 lies exactly between 0x3C00 and 0x3C01 and ties
    // to the even one; 65520 is midway between 65504 and the next step, 65536, which is past the
    // largest half, so it rounds to infinity.
    const Case cases[] = {
        {"zero", 0.0f, 0x0000},
        {"negative zero", -0.0f, 0x8000},
        {"one", 1.0f, 0x3C00},
        {"minus two", -2.0f, 0xC000},
        {"largest half", 65504.0f, 0x7BFF},
        {"just below the overflow point rounds down", 65519.0f, 0x7BFF},
        {"overflow point rounds to infinity", 65520.0f, 0x7C00},
        {"infinity", INFINITY, 0x7C00},
        {"smallest normal", smallestNormal, 0x0400},
        {"smallest subnormal", smallestSubnormal, 0x0001},
        {"below half the smallest subnormal", 0.25f * smallestSubnormal, 0x0000},
        {"tie rounds to the even mantissa below", 1.0f + std::ldexp(1.0f, -11), 0x3C00},
        {"tie rounds to the even mantissa above", 1.0f + 3.0f * std::ldexp(1.0f, -11), 0x3C02},
        {"above the tie rounds up", 1.0f + std::ldexp(1.0f, -11) + std::ldexp(1.0f, -20), 0x3C01},
        {"mantissa carry bumps the exponent", 2.0f - std::ldexp(1.0f, -12), 0x4000},
    };
    for (const Case& c : cases)
    {
        // Attaches the case name to any failure raised inside this iteration.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(XMConvertFloatToHalf(c.value), c.half);
    }
    // Only the shape of a NaN is pinned (all exponent bits set, nonzero mantissa), not its
    // payload.
    const uint16_t nan = XMConvertFloatToHalf(NAN);
    EXPECT_EQ(nan & 0x7C00, 0x7C00);
    EXPECT_NE(nan & 0x03FF, 0);
    EXPECT_TRUE(std::isnan(XMConvertHalfToFloat(0x7E00)));
    EXPECT_EQ(XMConvertHalfToFloat(0xFC00), -INFINITY);

    // Every finite half survives the round trip exactly.
    for (uint32_t bits = 0; bits < 0x10000u; ++bits)
    {
        // Skips the 2048 patterns with every exponent bit set, the infinities and NaNs, whose
        // payloads need not survive; zeros and subnormals are kept.
        if ((bits & 0x7C00u) == 0x7C00u)
            continue;
        const uint16_t half = static_cast<uint16_t>(bits);
        // ASSERT ends the sweep at the first mismatch instead of reporting thousands, and prints
        // the pattern in hex.
        ASSERT_EQ(XMConvertFloatToHalf(XMConvertHalfToFloat(half)), half) << "half 0x" << std::hex << bits;
    }
}
