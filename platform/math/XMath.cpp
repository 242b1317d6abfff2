/*
 * Implements the heavier parts of the math layer: matrix inversion and determinant, quaternion
 * construction, conversion and interpolation, camera and projection matrices, affine
 * decomposition, and half-float packing. Inversion widens the matrix to doubles, expands
 * cofactors, divides by the determinant and narrows back to float. The determinant function runs
 * the same expansion and keeps only det. The roll-pitch-yaw composition relies on the header's
 * rule that XMQuaternionMultiply(a, b) means a then b. The half conversions work directly on the
 * IEEE bit fields.
 */
#include "platform/math/XMath.h"

#include <cstring>

namespace DirectX
{
namespace
{
// Cofactor expansion in double precision: the matrices we invert (views, world chains) mix large
// translations with small rotations, where float cofactors lose digits.
void Invert(const double a[16], double out[16], double* det)
{
    // inv becomes the adjugate: each entry is a signed 3x3 minor, stored transposed, so dividing
    // by det gives the inverse directly. det is then the expansion along the first row, whose
    // cofactors are inv[0], inv[4], inv[8] and inv[12].
    double inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] -
              a[8] * a[2] * a[5];
    *det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // The division stays in double, so precision is lost only at the final float cast in
    // XMMatrixInverse.
    for (int i = 0; i < 16; ++i)
        out[i] = inv[i] / *det;
}

void ToDoubles(FXMMATRIX m, double out[16])
{
    // Row i, column j lands at i * 4 + j, the row-major order the cofactor formulas index.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out[i * 4 + j] = m.r[i].v[j];
}
}   // namespace

XMVECTOR XMMatrixDeterminant(FXMMATRIX m)
{
    // The full inverse is computed and discarded; only det is kept, narrowed to float and
    // replicated.
    double a[16], inv[16], det;
    ToDoubles(m, a);
    Invert(a, inv, &det);
    return XMVectorReplicate(static_cast<float>(det));
}

XMMATRIX XMMatrixInverse(XMVECTOR* determinant, FXMMATRIX m)
{
    double a[16], inv[16], det;
    ToDoubles(m, a);
    Invert(a, inv, &det);
    // determinant may be null; the inverse is returned either way.
    if (determinant)
        *determinant = XMVectorReplicate(static_cast<float>(det));
    XMMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.r[i].v[j] = static_cast<float>(inv[i * 4 + j]);
    return r;
}

XMVECTOR XMQuaternionRotationAxis(FXMVECTOR axis, float angle)
{
    // Uses half angles: π about y gives (0, 1, 0, 0) up to rounding. A zero axis normalises to
    // zero, leaving (0, 0, 0, cos(angle/2)).
    XMVECTOR n = XMVector3Normalize(axis);
    float s = std::sin(0.5f * angle);
    return XMVectorSet(n.v[0] * s, n.v[1] * s, n.v[2] * s, std::cos(0.5f * angle));
}

XMVECTOR XMQuaternionRotationRollPitchYaw(float pitch, float yaw, float roll)
{
    XMVECTOR qRoll = XMQuaternionRotationAxis(XMVectorSet(0, 0, 1, 0), roll);
    XMVECTOR qPitch = XMQuaternionRotationAxis(XMVectorSet(1, 0, 0, 0), pitch);
    XMVECTOR qYaw = XMQuaternionRotationAxis(XMVectorSet(0, 1, 0, 0), yaw);
    return XMQuaternionMultiply(XMQuaternionMultiply(qRoll, qPitch), qYaw);
}

XMMATRIX XMMatrixLookToLH(FXMVECTOR eye, FXMVECTOR direction, FXMVECTOR up)
{
    // r2 is forward, r0 = up × forward is right, and r1 = forward × right is the true up. When up
    // is parallel to direction, the cross is zero and r0 and r1 both come out zero.
    XMVECTOR r2 = XMVector3Normalize(direction);
    XMVECTOR r0 = XMVector3Normalize(XMVector3Cross(up, r2));
    XMVECTOR r1 = XMVector3Cross(r2, r0);
    XMVECTOR negEye = XMVectorNegate(eye);
    // The basis vectors go in columns, so a world point times the matrix gives its coordinates
    // along them. The last row is −eye projected onto each axis, which moves the eye to the
    // origin.
    return XMMatrixSet(r0.v[0], r1.v[0], r2.v[0], 0,   //
                       r0.v[1], r1.v[1], r2.v[1], 0,   //
                       r0.v[2], r1.v[2], r2.v[2], 0,   //
                       Dot3(r0, negEye), Dot3(r1, negEye), Dot3(r2, negEye), 1);
}

// Maps view depth nearZ to 0 and farZ to 1; passing them swapped gives reversed depth.
XMMATRIX XMMatrixPerspectiveFovLH(float fovAngleY, float aspect, float nearZ, float farZ)
{
    // h is the cotangent of half the vertical field of view, and w divides it by the aspect.
    // fovAngleY = π/2 and aspect 2 give h = 1 and w = 0.5.
    float h = 1.0f / std::tan(0.5f * fovAngleY);
    float w = h / aspect;
    float range = farZ / (farZ - nearZ);
    // The 1 in row 2, column 3 copies view z into w for the perspective divide. With nearZ 1 and
    // farZ 101, range = 1.01, and depth 101 gives (101 × 1.01 − 1.01) / 101 = 1.
    return XMMatrixSet(w, 0, 0, 0, 0, h, 0, 0, 0, 0, range, 1, 0, 0, -range * nearZ, 0);
}

XMMATRIX XMMatrixOrthographicLH(float width, float height, float nearZ, float farZ)
{
    // z maps linearly as (z − nearZ) / (farZ − nearZ). x and y are scaled to [−1, 1] across width
    // and height.
    float range = 1.0f / (farZ - nearZ);
    return XMMatrixSet(2.0f / width, 0, 0, 0, 0, 2.0f / height, 0, 0, 0, 0, range, 0, 0, 0, -range * nearZ, 1);
}

XMMATRIX XMMatrixOrthographicOffCenterLH(float left, float right, float bottom, float top, float nearZ, float farZ)
{
    float rw = 1.0f / (right - left), rh = 1.0f / (top - bottom), range = 1.0f / (farZ - nearZ);
    // x' = (2x − left − right) / (right − left), so left goes to −1 and right to 1; y works the
    // same way with bottom and top.
    return XMMatrixSet(2.0f * rw, 0, 0, 0, 0, 2.0f * rh, 0, 0, 0, 0, range, 0, -(left + right) * rw,
                       -(top + bottom) * rh, -range * nearZ, 1);
}

XMVECTOR XMQuaternionRotationMatrix(FXMMATRIX m)
{
    float m00 = m.r[0].v[0], m01 = m.r[0].v[1], m02 = m.r[0].v[2];
    float m10 = m.r[1].v[0], m11 = m.r[1].v[1], m12 = m.r[1].v[2];
    float m20 = m.r[2].v[0], m21 = m.r[2].v[1], m22 = m.r[2].v[2];
    // Each branch divides by an s built from the largest of the trace and the diagonal entries,
    // which keeps s away from zero. The identity takes the first branch: trace 3, s = 4, w = 1,
    // and x, y, z are 0.
    float trace = m00 + m11 + m22;
    XMVECTOR q;
    if (trace > 0.0f)
    {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = XMVectorSet((m12 - m21) / s, (m20 - m02) / s, (m01 - m10) / s, 0.25f * s);
    }
    else if (m00 > m11 && m00 > m22)
    {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = XMVectorSet(0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m12 - m21) / s);
    }
    else if (m11 > m22)
    {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = XMVectorSet((m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m20 - m02) / s);
    }
    else
    {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = XMVectorSet((m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m01 - m10) / s);
    }
    // Normalising absorbs drift when the 3x3 part is not exactly orthonormal.
    return XMQuaternionNormalize(q);
}

bool XMMatrixDecompose(XMVECTOR* outScale, XMVECTOR* outRotation, XMVECTOR* outTranslation, FXMMATRIX m)
{
    *outTranslation = XMVectorSet(m.r[3].v[0], m.r[3].v[1], m.r[3].v[2], 1.0f);
    // Each row is a rotated basis vector times its scale, so the row lengths are the scale
    // factors. Rows (2,0,0), (0,3,0), (0,0,4) give scale (2, 3, 4) and the identity rotation.
    float sx = std::sqrt(Dot3(m.r[0], m.r[0]));
    float sy = std::sqrt(Dot3(m.r[1], m.r[1]));
    float sz = std::sqrt(Dot3(m.r[2], m.r[2]));
    // A zero scale leaves nothing to divide the row by, so the scale is still written, the
    // rotation is set to identity and false is returned.
    if (sx == 0.0f || sy == 0.0f || sz == 0.0f)
    {
        *outScale = XMVectorSet(sx, sy, sz, 0.0f);
        *outRotation = XMQuaternionIdentity();
        return false;
    }
    // A mirrored basis keeps its rotation and moves the mirror into the x scale.
    if (Dot3(XMVector3Cross(m.r[0], m.r[1]), m.r[2]) < 0.0f)
        sx = -sx;
    *outScale = XMVectorSet(sx, sy, sz, 0.0f);
    XMMATRIX rotation = XMMatrixIdentity();
    // Dividing each row by its scale, including a negative sx, leaves a pure rotation for
    // XMQuaternionRotationMatrix.
    rotation.r[0] = XMVectorScale(m.r[0], 1.0f / sx);
    rotation.r[1] = XMVectorScale(m.r[1], 1.0f / sy);
    rotation.r[2] = XMVectorScale(m.r[2], 1.0f / sz);
    *outRotation = XMQuaternionRotationMatrix(rotation);
    return true;
}

XMVECTOR XMQuaternionSlerp(FXMVECTOR a, FXMVECTOR b, float t)
{
    float cosOmega = Dot4(a, b);
    XMVECTOR target = b;
    // q and −q are the same rotation; flipping b when the 4D dot is negative takes the shorter
    // arc.
    if (cosOmega < 0.0f)
    {
        cosOmega = -cosOmega;
        target = XMVectorNegate(b);
    }
    float wa, wb;
    if (cosOmega > 0.9999f)
    {
        // Nearly equal: linear interpolation is exact enough and avoids dividing by sin(0).
        wa = 1.0f - t;
        wb = t;
    }
    else
    {
        // The weights sin((1 − t)Ω) / sin Ω and sin(tΩ) / sin Ω give a at t = 0 and target at t =
        // 1.
        float omega = std::acos(cosOmega);
        float sinOmega = std::sin(omega);
        wa = std::sin((1.0f - t) * omega) / sinOmega;
        wb = std::sin(t * omega) / sinOmega;
    }
    // The normalise also corrects the linear branch, since a blend of two unit quaternions is
    // shorter than unit length between the ends.
    return XMQuaternionNormalize(XMVectorAdd(XMVectorScale(a, wa), XMVectorScale(target, wb)));
}

void XMQuaternionToAxisAngle(XMVECTOR* axis, float* angle, FXMVECTOR q)
{
    // w is clamped into [−1, 1] so acos stays defined when rounding pushes it past 1. The identity
    // gives angle 0 and, because (0, 0, 0) normalises to zero, a zero axis.
    float w = q.v[3] < -1.0f ? -1.0f : (q.v[3] > 1.0f ? 1.0f : q.v[3]);
    *angle = 2.0f * std::acos(w);
    *axis = XMVector3Normalize(XMVectorSet(q.v[0], q.v[1], q.v[2], 0.0f));
}

namespace PackedVector
{
float XMConvertHalfToFloat(HALF value)
{
    // A half holds the sign in bit 15, five exponent bits with bias 15, and ten mantissa bits.
    const uint32_t sign = (value >> 15) & 1u;
    const int exponent = (value >> 10) & 0x1F;
    const uint32_t mantissa = value & 0x3FFu;
    float result;
    // Exponent 0 holds zero and subnormals, worth mantissa × 2^−24. Normals add the implicit 1
    // (0x400) and scale by 2^(exponent − 25): 0x3C00 has exponent 15, giving 1024 × 2^−10 = 1.
    if (exponent == 0)
        result = std::ldexp(static_cast<float>(mantissa), -24);
    else if (exponent == 31)
        result = mantissa ? NAN : INFINITY;
    else
        result = std::ldexp(static_cast<float>(mantissa | 0x400u), exponent - 25);
    // Negating keeps the sign of zero, so 0x8000 gives −0.
    return sign ? -result : result;
}

HALF XMConvertFloatToHalf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    // The float's sign at bit 31 moves to bit 15.
    const uint32_t sign = (bits >> 16) & 0x8000u;
    const uint32_t magnitude = bits & 0x7FFFFFFFu;
    if (magnitude >= 0x7F800000u)   // infinity or NaN (kept quiet)
        return static_cast<HALF>(sign | (magnitude > 0x7F800000u ? 0x7E00u : 0x7C00u));
    if (magnitude >= 0x477FF000u)   // 65520 and above round past the largest half, 65504
        return static_cast<HALF>(sign | 0x7C00u);
    if (magnitude < 0x38800000u)   // below 2^-14, the smallest normal half: steps of 2^-24
    {
        float absolute;
        std::memcpy(&absolute, &magnitude, sizeof(absolute));
        // Scaling by 2^24 counts half subnormal steps. nearbyint rounds in the current rounding
        // mode, which is ties to even by default. 2^−24 gives 1, and a count that rounds up to
        // 1024 is exactly the smallest normal's encoding.
        return static_cast<HALF>(sign | static_cast<uint32_t>(std::nearbyint(absolute * 16777216.0f)));
    }
    // Rebias the exponent (127 to 15) and keep the top 10 mantissa bits, rounding the 13 dropped
    // ones to nearest, ties to even; a carry out of the mantissa correctly bumps the exponent.
    uint32_t half = (magnitude - 0x38000000u) >> 13;
    // 1.0f is 0x3F800000; minus 0x38000000 and shifted right by 13 it becomes 0x3C00, with nothing
    // dropped.
    const uint32_t dropped = magnitude & 0x1FFFu;
    if (dropped > 0x1000u || (dropped == 0x1000u && (half & 1u)))
        ++half;
    return static_cast<HALF>(sign | half);
}
}   // namespace PackedVector
}   // namespace DirectX
