#include "graphics/CullingVolume.h"

#include <cmath>

#include "graphics/CascadeCoverage.h"

using namespace DirectX;

CullingVolume CullingVolume::FromViewProjection(FXMMATRIX viewProjection)
{
    // Columns of the matrix: clip x = p . c0, y = p . c1, w = p . c3 for p = (x, y, z, 1).
    const XMMATRIX columns = XMMatrixTranspose(viewProjection);
    const XMVECTOR c0 = columns.r[0];
    const XMVECTOR c1 = columns.r[1];
    const XMVECTOR c3 = columns.r[3];
    // -w <= x <= w and -w <= y <= w.
    const XMVECTOR planes[4] = {XMVectorAdd(c3, c0), XMVectorSubtract(c3, c0), XMVectorAdd(c3, c1),
                                XMVectorSubtract(c3, c1)};
    CullingVolume volume;
    for (int i = 0; i < 4; ++i)
    {
        const float length = XMVectorGetX(XMVector3Length(planes[i]));
        // A degenerate plane excludes nothing.
        const XMVECTOR plane = length > 0.0f ? XMVectorScale(planes[i], 1.0f / length) : XMVectorSet(0, 0, 0, 1);
        XMStoreFloat4(&volume.m_planes[i], plane);
    }
    return volume;
}

void CullingVolume::SetCascadeCoverage(const CascadeCoverage* coverage, int cascade)
{
    m_coverage = coverage;
    m_cascade = cascade;
}

bool CullingVolume::Excludes(const XMFLOAT3& centre, float radius) const
{
    for (const XMFLOAT4& plane : m_planes)
    {
        const float distance = plane.x * centre.x + plane.y * centre.y + plane.z * centre.z + plane.w;
        if (distance < -radius)
            return true;
    }
    return m_coverage && m_coverage->CanSkip(centre, radius, m_cascade);
}
