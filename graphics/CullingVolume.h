#pragma once

#include <array>

#include "platform/math/XMath.h"

class CascadeCoverage;

// The four side planes of a view-projection (left, right, bottom, top), as half-spaces a world
// point must lie in to reach the image: a sphere entirely outside one of them draws no pixel.
// The near and far planes are left out, so the volume holds for either depth convention and for
// depth-clamped (pancaked) shadow maps alike.
class CullingVolume
{
public:
    // Row-vector convention: clip = (x, y, z, 1) x viewProjection.
    static CullingVolume FromViewProjection(DirectX::FXMMATRIX viewProjection);

    // For a shadow cascade's volume: also exclude the spheres the coverage lets the cascade skip
    // (null: none). The coverage is not owned.
    void SetCascadeCoverage(const CascadeCoverage* coverage, int cascade);

    // Whether a sphere of the given world centre and radius lies wholly outside the volume.
    bool Excludes(const DirectX::XMFLOAT3& centre, float radius) const;

private:
    // Unit normals pointing inwards; w is the plane's offset.
    std::array<DirectX::XMFLOAT4, 4> m_planes{};
    const CascadeCoverage* m_coverage = nullptr;
    int m_cascade = 0;
};
