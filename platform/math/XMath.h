/*
 * Provides plain scalar code for the DirectXMath types and functions the engine uses: storage
 * structs for saving and loading, a four-float vector, a four-row matrix, and free functions over
 * them. Every operation works on float arrays one component at a time. Loads widen the storage
 * structs into XMVECTOR and XMMATRIX, the arithmetic, geometric and quaternion functions work on
 * those, and stores narrow them back. The heavier matrix and quaternion routines are declared here
 * and defined out of line.
 */
#pragma once
// Vector, matrix and quaternion math in the DirectXMath style the engine is written against.
// Conventions: row vectors (v' = v * M), left-handed coordinates, quaternions as (x, y, z, w) with
// w the real part, angles in radians. Normalising a zero vector yields zero, never NaN.

#include <cmath>
#include <cstdint>

namespace DirectX
{
// Float roundings of π, 2π, π/2, π/4 and 1/π.
constexpr float XM_PI = 3.141592654f;
constexpr float XM_2PI = 6.283185307f;
constexpr float XM_PIDIV2 = 1.570796327f;
constexpr float XM_PIDIV4 = 0.785398163f;
constexpr float XM_1DIVPI = 0.318309886f;

// XMConvertToRadians(180) gives XM_PI, and XMConvertToDegrees(XM_PIDIV2) gives 90 up to rounding.
inline constexpr float XMConvertToRadians(float degrees)
{
    return degrees * (XM_PI / 180.0f);
}
inline constexpr float XMConvertToDegrees(float radians)
{
    return radians * (180.0f / XM_PI);
}

// Every storage struct here zero-initialises its fields, so a default-constructed one is the zero
// vector.
struct XMFLOAT2
{
    float x = 0, y = 0;
    XMFLOAT2() = default;
    constexpr XMFLOAT2(float x_, float y_) : x(x_), y(y_) {}
};

struct XMFLOAT3
{
    float x = 0, y = 0, z = 0;
    XMFLOAT3() = default;
    constexpr XMFLOAT3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
};

struct XMFLOAT4
{
    float x = 0, y = 0, z = 0, w = 0;
    XMFLOAT4() = default;
    constexpr XMFLOAT4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
};

struct XMINT2
{
    int32_t x = 0, y = 0;
    XMINT2() = default;
    constexpr XMINT2(int32_t x_, int32_t y_) : x(x_), y(y_) {}
};

struct XMINT4
{
    int32_t x = 0, y = 0, z = 0, w = 0;
    XMINT4() = default;
    constexpr XMINT4(int32_t x_, int32_t y_, int32_t z_, int32_t w_) : x(x_), y(y_), z(z_), w(w_) {}
};

struct XMUINT4
{
    uint32_t x = 0, y = 0, z = 0, w = 0;
    XMUINT4() = default;
    constexpr XMUINT4(uint32_t x_, uint32_t y_, uint32_t z_, uint32_t w_) : x(x_), y(y_), z(z_), w(w_) {}
};

// Row-major 4x4 float matrix as stored in constant buffers and scene nodes.
struct XMFLOAT4X4
{
    // Zero by default, not the identity.
    float m[4][4] = {};
    XMFLOAT4X4() = default;
    constexpr XMFLOAT4X4(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
                         float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33)
        : m{{m00, m01, m02, m03}, {m10, m11, m12, m13}, {m20, m21, m22, m23}, {m30, m31, m32, m33}}
    {
    }
    // Indexed as (row, column), matching m[row][column].
    float operator()(int row, int column) const { return m[row][column]; }
    float& operator()(int row, int column) { return m[row][column]; }
};

// Four floats in a register-sized, 16-byte aligned block.
struct alignas(16) XMVECTOR
{
    // Has no default member initialiser, so a default-constructed local XMVECTOR is uninitialised,
    // unlike the storage structs.
    float v[4];
    float operator[](int i) const { return v[i]; }
    float& operator[](int i) { return v[i]; }
};

using FXMVECTOR = const XMVECTOR&;
using GXMVECTOR = const XMVECTOR&;
using HXMVECTOR = const XMVECTOR&;
using CXMVECTOR = const XMVECTOR&;

struct alignas(16) XMMATRIX
{
    // Four rows; in an affine matrix r[3] holds the translation.
    XMVECTOR r[4];
};

using FXMMATRIX = const XMMATRIX&;
using CXMMATRIX = const XMMATRIX&;

// ---- Construction, access, load and store ----

inline XMVECTOR XMVectorSet(float x, float y, float z, float w)
{
    return XMVECTOR{{x, y, z, w}};
}
inline XMVECTOR XMVectorReplicate(float s)
{
    return XMVECTOR{{s, s, s, s}};
}
inline XMVECTOR XMVectorZero()
{
    return XMVECTOR{{0, 0, 0, 0}};
}
inline XMVECTOR XMVectorSplatOne()
{
    return XMVECTOR{{1, 1, 1, 1}};
}
inline float XMVectorGetX(FXMVECTOR v)
{
    return v.v[0];
}
inline float XMVectorGetY(FXMVECTOR v)
{
    return v.v[1];
}
inline float XMVectorGetZ(FXMVECTOR v)
{
    return v.v[2];
}
inline float XMVectorGetW(FXMVECTOR v)
{
    return v.v[3];
}
inline XMVECTOR XMVectorSetX(FXMVECTOR v, float s)
{
    // Returns a changed copy; v itself is untouched. The other Set functions work the same way.
    XMVECTOR r = v;
    r.v[0] = s;
    return r;
}
inline XMVECTOR XMVectorSetY(FXMVECTOR v, float s)
{
    XMVECTOR r = v;
    r.v[1] = s;
    return r;
}
inline XMVECTOR XMVectorSetZ(FXMVECTOR v, float s)
{
    XMVECTOR r = v;
    r.v[2] = s;
    return r;
}
inline XMVECTOR XMVectorSetW(FXMVECTOR v, float s)
{
    XMVECTOR r = v;
    r.v[3] = s;
    return r;
}
// The Splat functions copy one component into all four, the same form the XMVector*Dot functions
// return.
inline XMVECTOR XMVectorSplatX(FXMVECTOR v)
{
    return XMVectorReplicate(v.v[0]);
}
inline XMVECTOR XMVectorSplatY(FXMVECTOR v)
{
    return XMVectorReplicate(v.v[1]);
}
inline XMVECTOR XMVectorSplatZ(FXMVECTOR v)
{
    return XMVectorReplicate(v.v[2]);
}
inline XMVECTOR XMVectorSplatW(FXMVECTOR v)
{
    return XMVectorReplicate(v.v[3]);
}

// Fills x only; y, z and w are zero.
inline XMVECTOR XMLoadFloat(const float* p)
{
    return XMVECTOR{{*p, 0, 0, 0}};
}
inline XMVECTOR XMLoadFloat2(const XMFLOAT2* p)
{
    return XMVECTOR{{p->x, p->y, 0, 0}};
}
// w is set to 0, so under XMVector4Transform a loaded point skips the translation row.
inline XMVECTOR XMLoadFloat3(const XMFLOAT3* p)
{
    return XMVECTOR{{p->x, p->y, p->z, 0}};
}
inline XMVECTOR XMLoadFloat4(const XMFLOAT4* p)
{
    return XMVECTOR{{p->x, p->y, p->z, p->w}};
}
inline void XMStoreFloat(float* p, FXMVECTOR v)
{
    *p = v.v[0];
}
inline void XMStoreFloat2(XMFLOAT2* p, FXMVECTOR v)
{
    *p = XMFLOAT2(v.v[0], v.v[1]);
}
// w is dropped.
inline void XMStoreFloat3(XMFLOAT3* p, FXMVECTOR v)
{
    *p = XMFLOAT3(v.v[0], v.v[1], v.v[2]);
}
inline void XMStoreFloat4(XMFLOAT4* p, FXMVECTOR v)
{
    *p = XMFLOAT4(v.v[0], v.v[1], v.v[2], v.v[3]);
}

// Each stored row becomes one XMVECTOR row, so nothing is transposed between storage and
// registers.
inline XMMATRIX XMLoadFloat4x4(const XMFLOAT4X4* p)
{
    XMMATRIX m;
    for (int i = 0; i < 4; ++i)
        m.r[i] = XMVectorSet(p->m[i][0], p->m[i][1], p->m[i][2], p->m[i][3]);
    return m;
}

inline void XMStoreFloat4x4(XMFLOAT4X4* p, FXMMATRIX m)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            p->m[i][j] = m.r[i].v[j];
}

// ---- Component-wise arithmetic ----

inline XMVECTOR XMVectorAdd(FXMVECTOR a, FXMVECTOR b)
{
    return XMVectorSet(a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3]);
}
inline XMVECTOR XMVectorSubtract(FXMVECTOR a, FXMVECTOR b)
{
    return XMVectorSet(a.v[0] - b.v[0], a.v[1] - b.v[1], a.v[2] - b.v[2], a.v[3] - b.v[3]);
}
inline XMVECTOR XMVectorMultiply(FXMVECTOR a, FXMVECTOR b)
{
    // Component-wise product, not a dot or matrix product.
    return XMVectorSet(a.v[0] * b.v[0], a.v[1] * b.v[1], a.v[2] * b.v[2], a.v[3] * b.v[3]);
}
inline XMVECTOR XMVectorDivide(FXMVECTOR a, FXMVECTOR b)
{
    return XMVectorSet(a.v[0] / b.v[0], a.v[1] / b.v[1], a.v[2] / b.v[2], a.v[3] / b.v[3]);
}
inline XMVECTOR XMVectorMultiplyAdd(FXMVECTOR a, FXMVECTOR b, FXMVECTOR c)
{
    // Computes a × b + c with two roundings; the operation is not fused.
    return XMVectorAdd(XMVectorMultiply(a, b), c);
}
inline XMVECTOR XMVectorScale(FXMVECTOR a, float s)
{
    return XMVectorSet(a.v[0] * s, a.v[1] * s, a.v[2] * s, a.v[3] * s);
}
inline XMVECTOR XMVectorNegate(FXMVECTOR a)
{
    return XMVectorSet(-a.v[0], -a.v[1], -a.v[2], -a.v[3]);
}
inline XMVECTOR XMVectorAbs(FXMVECTOR a)
{
    return XMVectorSet(std::fabs(a.v[0]), std::fabs(a.v[1]), std::fabs(a.v[2]), std::fabs(a.v[3]));
}
inline XMVECTOR XMVectorMin(FXMVECTOR a, FXMVECTOR b)
{
    // When a component is NaN the comparison fails and b's component is taken; XMVectorMax behaves
    // the same way.
    return XMVectorSet(a.v[0] < b.v[0] ? a.v[0] : b.v[0], a.v[1] < b.v[1] ? a.v[1] : b.v[1],
                       a.v[2] < b.v[2] ? a.v[2] : b.v[2], a.v[3] < b.v[3] ? a.v[3] : b.v[3]);
}
inline XMVECTOR XMVectorMax(FXMVECTOR a, FXMVECTOR b)
{
    return XMVectorSet(a.v[0] > b.v[0] ? a.v[0] : b.v[0], a.v[1] > b.v[1] ? a.v[1] : b.v[1],
                       a.v[2] > b.v[2] ? a.v[2] : b.v[2], a.v[3] > b.v[3] ? a.v[3] : b.v[3]);
}
inline XMVECTOR XMVectorLerp(FXMVECTOR a, FXMVECTOR b, float t)
{
    // Computes a + (b − a)t: t = 0.5 between (0,0,0,0) and (2,4,6,8) gives (1,2,3,4).
    return XMVectorAdd(a, XMVectorScale(XMVectorSubtract(b, a), t));
}
inline XMVECTOR XMVectorClamp(FXMVECTOR v, FXMVECTOR lo, FXMVECTOR hi)
{
    // Max is taken first, then Min, so if lo exceeds hi in a component, hi wins.
    return XMVectorMin(XMVectorMax(v, lo), hi);
}
inline XMVECTOR XMVectorSaturate(FXMVECTOR v)
{
    return XMVectorClamp(v, XMVectorZero(), XMVectorSplatOne());
}

inline XMVECTOR operator+(FXMVECTOR a, FXMVECTOR b)
{
    return XMVectorAdd(a, b);
}
inline XMVECTOR operator-(FXMVECTOR a, FXMVECTOR b)
{
    return XMVectorSubtract(a, b);
}
inline XMVECTOR operator*(FXMVECTOR a, FXMVECTOR b)
{
    // Vector times vector is component-wise.
    return XMVectorMultiply(a, b);
}
inline XMVECTOR operator*(FXMVECTOR a, float s)
{
    return XMVectorScale(a, s);
}
inline XMVECTOR operator*(float s, FXMVECTOR a)
{
    return XMVectorScale(a, s);
}
inline XMVECTOR operator/(FXMVECTOR a, float s)
{
    // Multiplies by the reciprocal, so s = 0 gives infinities, or NaN for zero components.
    return XMVectorScale(a, 1.0f / s);
}
inline XMVECTOR operator-(FXMVECTOR a)
{
    return XMVectorNegate(a);
}
inline XMVECTOR& operator+=(XMVECTOR& a, FXMVECTOR b)
{
    // Compound forms assign the full four-component result back to a.
    return a = XMVectorAdd(a, b);
}
inline XMVECTOR& operator-=(XMVECTOR& a, FXMVECTOR b)
{
    return a = XMVectorSubtract(a, b);
}
inline XMVECTOR& operator*=(XMVECTOR& a, float s)
{
    return a = XMVectorScale(a, s);
}

// ---- Geometric functions; the result is replicated in all four components ----

inline float Dot3(FXMVECTOR a, FXMVECTOR b)
{
    // Dot3 and Dot4 return a plain float rather than a replicated vector. Dot3 ignores w.
    return a.v[0] * b.v[0] + a.v[1] * b.v[1] + a.v[2] * b.v[2];
}
inline float Dot4(FXMVECTOR a, FXMVECTOR b)
{
    return Dot3(a, b) + a.v[3] * b.v[3];
}

inline XMVECTOR XMVector2Dot(FXMVECTOR a, FXMVECTOR b)
{
    // Uses x and y only; z and w are ignored.
    return XMVectorReplicate(a.v[0] * b.v[0] + a.v[1] * b.v[1]);
}
inline XMVECTOR XMVector3Dot(FXMVECTOR a, FXMVECTOR b)
{
    return XMVectorReplicate(Dot3(a, b));
}
inline XMVECTOR XMVector4Dot(FXMVECTOR a, FXMVECTOR b)
{
    return XMVectorReplicate(Dot4(a, b));
}
inline XMVECTOR XMVector3Cross(FXMVECTOR a, FXMVECTOR b)
{
    // Cross product of x, y and z with w set to 0: (1,0,0) × (0,1,0) = (0,0,1).
    return XMVectorSet(a.v[1] * b.v[2] - a.v[2] * b.v[1], a.v[2] * b.v[0] - a.v[0] * b.v[2],
                       a.v[0] * b.v[1] - a.v[1] * b.v[0], 0.0f);
}
inline XMVECTOR XMVector2LengthSq(FXMVECTOR a)
{
    return XMVector2Dot(a, a);
}
inline XMVECTOR XMVector3LengthSq(FXMVECTOR a)
{
    return XMVector3Dot(a, a);
}
inline XMVECTOR XMVector4LengthSq(FXMVECTOR a)
{
    return XMVector4Dot(a, a);
}
inline XMVECTOR XMVector2Length(FXMVECTOR a)
{
    return XMVectorReplicate(std::sqrt(a.v[0] * a.v[0] + a.v[1] * a.v[1]));
}
inline XMVECTOR XMVector3Length(FXMVECTOR a)
{
    return XMVectorReplicate(std::sqrt(Dot3(a, a)));
}
inline XMVECTOR XMVector4Length(FXMVECTOR a)
{
    return XMVectorReplicate(std::sqrt(Dot4(a, a)));
}

// Zero stays zero; an infinite length gives NaN, as the engine's callers expect.
inline XMVECTOR XMVector2Normalize(FXMVECTOR a)
{
    // The length comes from x and y only, but all four components are divided by it.
    float len = std::sqrt(a.v[0] * a.v[0] + a.v[1] * a.v[1]);
    if (len > 0.0f)
        return XMVectorSet(a.v[0] / len, a.v[1] / len, a.v[2] / len, a.v[3] / len);
    return XMVectorZero();
}
inline XMVECTOR XMVector3Normalize(FXMVECTOR a)
{
    // The 3D length divides w as well, so a w of 1 comes out as 1 / len.
    float len = std::sqrt(Dot3(a, a));
    if (len > 0.0f)
        return XMVectorSet(a.v[0] / len, a.v[1] / len, a.v[2] / len, a.v[3] / len);
    return XMVectorZero();
}
inline XMVECTOR XMVector4Normalize(FXMVECTOR a)
{
    float len = std::sqrt(Dot4(a, a));
    if (len > 0.0f)
        return XMVectorScale(a, 1.0f / len);
    return XMVectorZero();
}
inline XMVECTOR XMVector3Reflect(FXMVECTOR incident, FXMVECTOR normal)
{
    // Computes i − 2(i·n)n, which mirrors correctly only when n is unit length. Incident (1, −1,
    // 0) on n = (0, 1, 0) gives (1, 1, 0).
    return XMVectorSubtract(incident, XMVectorScale(normal, 2.0f * Dot3(incident, normal)));
}
inline bool XMVector3Equal(FXMVECTOR a, FXMVECTOR b)
{
    // Exact comparison of x, y and z, with w ignored. 0 equals −0, and NaN never equals anything.
    return a.v[0] == b.v[0] && a.v[1] == b.v[1] && a.v[2] == b.v[2];
}
inline bool XMVector3NearEqual(FXMVECTOR a, FXMVECTOR b, FXMVECTOR eps)
{
    // Each component has its own tolerance, taken from eps, and the bound is inclusive.
    return std::fabs(a.v[0] - b.v[0]) <= eps.v[0] && std::fabs(a.v[1] - b.v[1]) <= eps.v[1] &&
           std::fabs(a.v[2] - b.v[2]) <= eps.v[2];
}
inline bool XMVector4Equal(FXMVECTOR a, FXMVECTOR b)
{
    // Adds w to the exact comparison.
    return XMVector3Equal(a, b) && a.v[3] == b.v[3];
}

// ---- Matrices ----

inline XMMATRIX XMMatrixSet(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
                            float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33)
{
    XMMATRIX m;
    m.r[0] = XMVectorSet(m00, m01, m02, m03);
    m.r[1] = XMVectorSet(m10, m11, m12, m13);
    m.r[2] = XMVectorSet(m20, m21, m22, m23);
    m.r[3] = XMVectorSet(m30, m31, m32, m33);
    return m;
}

inline XMMATRIX XMMatrixIdentity()
{
    return XMMatrixSet(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
}

inline XMMATRIX XMMatrixMultiply(FXMMATRIX a, CXMMATRIX b)
{
    XMMATRIX m;
    // m[i][j] is row i of a dotted with column j of b. With row vectors, v × (a × b) applies a
    // first.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m.r[i].v[j] = a.r[i].v[0] * b.r[0].v[j] + a.r[i].v[1] * b.r[1].v[j] + a.r[i].v[2] * b.r[2].v[j] +
                          a.r[i].v[3] * b.r[3].v[j];
    return m;
}
inline XMMATRIX operator*(FXMMATRIX a, CXMMATRIX b)
{
    return XMMatrixMultiply(a, b);
}

inline XMMATRIX XMMatrixTranspose(FXMMATRIX a)
{
    XMMATRIX m;
    // For a pure rotation the transpose is also the inverse.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m.r[i].v[j] = a.r[j].v[i];
    return m;
}

XMVECTOR XMMatrixDeterminant(FXMMATRIX m);
// The inverse; a singular matrix gives the matrix of infinities/NaNs DirectXMath gives, and the
// determinant is written to *determinant when given.
XMMATRIX XMMatrixInverse(XMVECTOR* determinant, FXMMATRIX m);

inline XMMATRIX XMMatrixTranslation(float x, float y, float z)
{
    // The translation sits in the last row, where a row vector's implicit w = 1 picks it up.
    return XMMatrixSet(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1);
}
inline XMMATRIX XMMatrixTranslationFromVector(FXMVECTOR v)
{
    return XMMatrixTranslation(v.v[0], v.v[1], v.v[2]);
}
inline XMMATRIX XMMatrixScaling(float x, float y, float z)
{
    return XMMatrixSet(x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1);
}
inline XMMATRIX XMMatrixScalingFromVector(FXMVECTOR v)
{
    return XMMatrixScaling(v.v[0], v.v[1], v.v[2]);
}

// Rotations turn clockwise when looking along the axis towards the origin (left-handed).
inline XMMATRIX XMMatrixRotationX(float angle)
{
    float s = std::sin(angle), c = std::cos(angle);
    return XMMatrixSet(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1);
}
inline XMMATRIX XMMatrixRotationY(float angle)
{
    float s = std::sin(angle), c = std::cos(angle);
    return XMMatrixSet(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1);
}
inline XMMATRIX XMMatrixRotationZ(float angle)
{
    float s = std::sin(angle), c = std::cos(angle);
    // RotationZ(π/2) sends (1, 0, 0) to (0, 1, 0), because the row vector picks up row 0, (c, s,
    // 0).
    return XMMatrixSet(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
}

// Rotation matrix of a unit quaternion (x, y, z, w).
inline XMMATRIX XMMatrixRotationQuaternion(FXMVECTOR q)
{
    float x = q.v[0], y = q.v[1], z = q.v[2], w = q.v[3];
    float xx = x * x, yy = y * y, zz = z * z;
    float xy = x * y, xz = x * z, yz = y * z, wx = w * x, wy = w * y, wz = w * z;
    // Expects a unit quaternion; any other length gives a matrix that is no longer a pure
    // rotation.
    return XMMatrixSet(1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy), 0,   //
                       2 * (xy - wz), 1 - 2 * (xx + zz), 2 * (yz + wx), 0,   //
                       2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy), 0,   //
                       0, 0, 0, 1);
}

XMVECTOR XMQuaternionRotationAxis(FXMVECTOR axis, float angle);
XMVECTOR XMQuaternionRotationRollPitchYaw(float pitch, float yaw, float roll);

inline XMMATRIX XMMatrixRotationAxis(FXMVECTOR axis, float angle)
{
    // Builds the quaternion first, so the axis is normalised, and a zero axis yields the identity
    // matrix.
    return XMMatrixRotationQuaternion(XMQuaternionRotationAxis(axis, angle));
}
inline XMMATRIX XMMatrixRotationNormal(FXMVECTOR axis, float angle)
{
    // Identical to XMMatrixRotationAxis, since that call normalises the axis anyway.
    return XMMatrixRotationAxis(axis, angle);
}
// Roll about z first, then pitch about x, then yaw about y.
inline XMMATRIX XMMatrixRotationRollPitchYaw(float pitch, float yaw, float roll)
{
    return XMMatrixRotationQuaternion(XMQuaternionRotationRollPitchYaw(pitch, yaw, roll));
}

XMMATRIX XMMatrixLookToLH(FXMVECTOR eye, FXMVECTOR direction, FXMVECTOR up);
inline XMMATRIX XMMatrixLookAtLH(FXMVECTOR eye, FXMVECTOR focus, FXMVECTOR up)
{
    // A focus equal to eye gives a zero direction, which normalises to zero.
    return XMMatrixLookToLH(eye, XMVectorSubtract(focus, eye), up);
}
XMMATRIX XMMatrixPerspectiveFovLH(float fovAngleY, float aspect, float nearZ, float farZ);
XMMATRIX XMMatrixOrthographicLH(float width, float height, float nearZ, float farZ);
XMMATRIX XMMatrixOrthographicOffCenterLH(float left, float right, float bottom, float top, float nearZ, float farZ);

// Splits an affine matrix into scale, rotation quaternion and translation; false when a scale is 0.
bool XMMatrixDecompose(XMVECTOR* outScale, XMVECTOR* outRotation, XMVECTOR* outTranslation, FXMMATRIX m);

// ---- Transforming vectors by matrices ----

// (x, y, z, 1) * M, w kept.
inline XMVECTOR XMVector3Transform(FXMVECTOR v, FXMMATRIX m)
{
    XMVECTOR r;
    // v's w is treated as 1 whatever it holds, and the result's w is kept rather than divided out.
    for (int j = 0; j < 4; ++j)
        r.v[j] = v.v[0] * m.r[0].v[j] + v.v[1] * m.r[1].v[j] + v.v[2] * m.r[2].v[j] + m.r[3].v[j];
    return r;
}
// (x, y, z, 1) * M, divided by w.
inline XMVECTOR XMVector3TransformCoord(FXMVECTOR v, FXMMATRIX m)
{
    XMVECTOR r = XMVector3Transform(v, m);
    float w = r.v[3];
    // Affine and orthographic matrices leave w = 1, so the divide changes nothing there; the
    // perspective matrix above sets w to the view depth.
    return XMVectorSet(r.v[0] / w, r.v[1] / w, r.v[2] / w, 1.0f);
}
// (x, y, z, 0) * M: directions and normals, no translation.
inline XMVECTOR XMVector3TransformNormal(FXMVECTOR v, FXMMATRIX m)
{
    XMVECTOR r;
    // Row 3 is left out, so translation never applies; the result's w still sums the first three
    // rows' column 3.
    for (int j = 0; j < 4; ++j)
        r.v[j] = v.v[0] * m.r[0].v[j] + v.v[1] * m.r[1].v[j] + v.v[2] * m.r[2].v[j];
    return r;
}
inline XMVECTOR XMVector4Transform(FXMVECTOR v, FXMMATRIX m)
{
    XMVECTOR r;
    // Uses v's own w, so a w of 0 skips the translation row.
    for (int j = 0; j < 4; ++j)
        r.v[j] = v.v[0] * m.r[0].v[j] + v.v[1] * m.r[1].v[j] + v.v[2] * m.r[2].v[j] + v.v[3] * m.r[3].v[j];
    return r;
}

// ---- Quaternions ----

inline XMVECTOR XMQuaternionIdentity()
{
    return XMVectorSet(0, 0, 0, 1);
}
inline XMVECTOR XMQuaternionConjugate(FXMVECTOR q)
{
    // For a unit quaternion this is the inverse rotation.
    return XMVectorSet(-q.v[0], -q.v[1], -q.v[2], q.v[3]);
}
inline XMVECTOR XMQuaternionDot(FXMVECTOR a, FXMVECTOR b)
{
    return XMVector4Dot(a, b);
}
inline XMVECTOR XMQuaternionLength(FXMVECTOR q)
{
    return XMVector4Length(q);
}
inline XMVECTOR XMQuaternionNormalize(FXMVECTOR q)
{
    return XMVector4Normalize(q);
}
inline bool XMQuaternionIsIdentity(FXMVECTOR q)
{
    // Exact comparison: (0, 0, 0, −1) is the same rotation but does not count as the identity.
    return XMVector4Equal(q, XMQuaternionIdentity());
}

// Rotation by a followed by rotation by b (the order matrices multiply in: R(a) * R(b)).
inline XMVECTOR XMQuaternionMultiply(FXMVECTOR a, FXMVECTOR b)
{
    float ax = a.v[0], ay = a.v[1], az = a.v[2], aw = a.v[3];
    float bx = b.v[0], by = b.v[1], bz = b.v[2], bw = b.v[3];
    return XMVectorSet(bw * ax + bx * aw + by * az - bz * ay,   //
                       bw * ay - bx * az + by * aw + bz * ax,   //
                       bw * az + bx * ay - by * ax + bz * aw,   //
                       bw * aw - bx * ax - by * ay - bz * az);
}

inline XMVECTOR XMQuaternionInverse(FXMVECTOR q)
{
    float lenSq = Dot4(q, q);
    // A squared length at or below this threshold returns zero instead of a huge reciprocal.
    // Otherwise the result is conjugate / |q|², which for a unit quaternion is just the conjugate.
    if (lenSq <= 1.192092896e-7f)
        return XMVectorZero();
    return XMVectorScale(XMQuaternionConjugate(q), 1.0f / lenSq);
}

XMVECTOR XMQuaternionSlerp(FXMVECTOR a, FXMVECTOR b, float t);
XMVECTOR XMQuaternionRotationMatrix(FXMMATRIX m);
// Axis (normalised) and angle of a unit quaternion.
void XMQuaternionToAxisAngle(XMVECTOR* axis, float* angle, FXMVECTOR q);

// Rotates v by the unit quaternion q (same as transforming by its rotation matrix).
inline XMVECTOR XMVector3Rotate(FXMVECTOR v, FXMVECTOR q)
{
    XMVECTOR p = XMVectorSet(v.v[0], v.v[1], v.v[2], 0.0f);
    // v becomes a pure quaternion with w = 0, the sandwich follows the Multiply order defined
    // above, and the product's w is dropped.
    XMVECTOR r = XMQuaternionMultiply(XMQuaternionMultiply(XMQuaternionConjugate(q), p), q);
    return XMVectorSet(r.v[0], r.v[1], r.v[2], 0.0f);
}
inline XMVECTOR XMVector3InverseRotate(FXMVECTOR v, FXMVECTOR q)
{
    // Rotating by the conjugate undoes XMVector3Rotate for a unit quaternion.
    return XMVector3Rotate(v, XMQuaternionConjugate(q));
}

// ---- Scalars ----

inline float XMScalarSin(float a)
{
    return std::sin(a);
}
inline float XMScalarCos(float a)
{
    return std::cos(a);
}
// The outputs come first and the angle last.
inline void XMScalarSinCos(float* s, float* c, float a)
{
    *s = std::sin(a);
    *c = std::cos(a);
}

// ---- 16-bit floats (the R16G16B16A16_FLOAT targets) ----

namespace PackedVector
{
using HALF = uint16_t;
// Exact: every half has a float.
float XMConvertHalfToFloat(HALF value);
// Rounded to the nearest half (ties to even); beyond the largest half gives infinity, NaN stays NaN.
HALF XMConvertFloatToHalf(float value);
}   // namespace PackedVector
}   // namespace DirectX
