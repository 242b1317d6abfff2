#include "graphics/Vertex.h"

#include <cmath>
#include <initializer_list>

#include "core/MathHelpers.h"

using namespace DirectX;

namespace
{
bool IsFiniteXYZ(FXMVECTOR v)
{
    return std::isfinite(XMVectorGetX(v)) && std::isfinite(XMVectorGetY(v)) && std::isfinite(XMVectorGetZ(v));
}

bool IsZero(const XMFLOAT3& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

bool IsUnit(FXMVECTOR v)
{
    return IsFiniteXYZ(v) && std::fabs(XMVectorGetX(XMVector3LengthSq(v)) - 1.0f) < 1e-3f;
}

// A frame around the triangle's normal for triangles whose texture coordinates give none: the
// tangent follows the first edge where it can, so neighbouring triangles tend to agree.
void FallbackFrame(FXMVECTOR e1, FXMVECTOR e2, const XMFLOAT3& firstNormal, XMVECTOR& tangent, XMVECTOR& bitangent,
                   XMVECTOR& faceNormal)
{
    faceNormal = XMVector3Normalize(XMVector3Cross(e1, e2));
    XMVECTOR normal = faceNormal;
    if (!IsZero(firstNormal))
        normal = XMVector3Normalize(XMLoadFloat3(&firstNormal));
    if (!IsUnit(normal))
        normal = IsUnit(faceNormal) ? faceNormal : XMVectorSet(0.0f, 1.0f, 0.0f, 0.0f);
    if (!IsUnit(faceNormal))
        faceNormal = normal;

    tangent = XMVector3Normalize(e1 - normal * XMVectorGetX(XMVector3Dot(normal, e1)));
    if (!IsUnit(tangent))
    {
        XMFLOAT3 n, t1, t2;
        XMStoreFloat3(&n, normal);
        ComputeOrthonormalBasis(n, t1, t2);
        tangent = XMVector3Normalize(XMLoadFloat3(&t1));
    }
    // With this bitangent tangent x bitangent is the normal, as for a regular frame.
    bitangent = XMVector3Cross(normal, tangent);
}
}   // namespace

void Vertex::ComputeTangentFrame(Vertex& a, Vertex& b, Vertex& c)
{
    const XMVECTOR pa = XMLoadFloat3(&a.position);
    const XMVECTOR e1 = XMLoadFloat3(&b.position) - pa;
    const XMVECTOR e2 = XMLoadFloat3(&c.position) - pa;
    const float s1 = b.uv.x - a.uv.x, t1 = b.uv.y - a.uv.y;
    const float s2 = c.uv.x - a.uv.x, t2 = c.uv.y - a.uv.y;
    const float determinant = s1 * t2 - s2 * t1;

    XMVECTOR tangent = XMVectorZero();
    XMVECTOR bitangent = XMVectorZero();
    XMVECTOR faceNormal = XMVectorZero();
    bool regular = determinant != 0.0f && std::isfinite(determinant);
    if (regular)
    {
        const float r = 1.0f / determinant;
        tangent = XMVector3Normalize((e1 * t2 - e2 * t1) * r);
        bitangent = XMVector3Normalize((e2 * s1 - e1 * s2) * r);
        faceNormal = XMVector3Normalize(XMVector3Cross(tangent, bitangent));
        regular = IsUnit(tangent) && IsUnit(bitangent) && IsUnit(faceNormal);
    }
    if (!regular)
        FallbackFrame(e1, e2, a.normal, tangent, bitangent, faceNormal);

    if (IsZero(a.normal))
    {
        XMStoreFloat3(&a.normal, faceNormal);
        XMStoreFloat3(&b.normal, faceNormal);
        XMStoreFloat3(&c.normal, faceNormal);
    }
    else
    {
        // A vertex that still has no normal (a shape without normals whose first corner was
        // given one by an earlier triangle) takes this face's; a zero normal is never right.
        for (Vertex* vertex : {&b, &c})
            if (IsZero(vertex->normal))
                XMStoreFloat3(&vertex->normal, faceNormal);
    }
    for (Vertex* vertex : {&a, &b, &c})
    {
        XMStoreFloat3(&vertex->tangent, tangent);
        XMStoreFloat3(&vertex->bitangent, bitangent);
    }
    for (Vertex* vertex : {&a, &b, &c})
        vertex->tangent = OrthogonalizeTangent(*vertex);
}

XMFLOAT3 Vertex::OrthogonalizeTangent(const Vertex& vertex)
{
    const XMVECTOR n = XMLoadFloat3(&vertex.normal);
    const XMVECTOR t = XMLoadFloat3(&vertex.tangent);
    const XMVECTOR bitangent = XMLoadFloat3(&vertex.bitangent);
    XMVECTOR result = XMVector3Normalize(t - n * XMVectorGetX(XMVector3Dot(n, t)));
    if (XMVectorGetX(XMVector3Dot(XMVector3Cross(n, result), bitangent)) < 0.0f)
        result = -result;
    // A normal parallel to the tangent (or a broken normal from a file) leaves nothing to keep.
    if (!IsUnit(result))
    {
        if (IsUnit(XMVector3Normalize(n)))
        {
            XMFLOAT3 unitNormal, t1, t2;
            XMStoreFloat3(&unitNormal, XMVector3Normalize(n));
            ComputeOrthonormalBasis(unitNormal, t1, t2);
            result = XMLoadFloat3(&t1);
        }
        else
        {
            result = IsUnit(t) ? t : XMVectorSet(1.0f, 0.0f, 0.0f, 0.0f);
        }
    }
    XMFLOAT3 stored;
    XMStoreFloat3(&stored, result);
    return stored;
}
