// The side planes of a view-projection as a culling volume: spheres wholly outside a plane are
// excluded, spheres that reach inside or straddle a plane are kept; near and far play no part.
#include <gtest/gtest.h>

#include "graphics/CullingVolume.h"

using namespace DirectX;

namespace
{
struct SphereCase
{
    XMFLOAT3 centre;
    float radius;
    bool excluded;
    const char* what;
};
}   // namespace

TEST(CullingVolume, PerspectiveViewKeepsWhatReachesThePyramidOfItsSidePlanes)
{
    // Eye at the origin looking along +z, 90 degrees both ways: the sides are the planes x = +-z, y = +-z.
    const XMMATRIX view = XMMatrixLookAtLH(XMVectorZero(), XMVectorSet(0, 0, 1, 0), XMVectorSet(0, 1, 0, 0));
    const CullingVolume volume =
        CullingVolume::FromViewProjection(XMMatrixMultiply(view, XMMatrixPerspectiveFovLH(XM_PIDIV2, 1.0f, 1.0f, 100.0f)));
    // Distance of (x, 0, z) from the plane x = z, positive inside: (z - x) / sqrt 2.
    const SphereCase cases[] = {
        {{0.0f, 0.0f, 10.0f}, 1.0f, false, "ahead"},
        {{20.0f, 0.0f, 10.0f}, 1.0f, true, "right, 7.07 outside"},
        {{11.0f, 0.0f, 10.0f}, 1.0f, false, "straddling the right plane (0.71 outside, radius 1)"},
        {{10.0f, 13.0f, 10.0f}, 2.0f, true, "above, 2.12 outside"},
        {{0.0f, 0.0f, -10.0f}, 1.0f, true, "behind the eye"},
        {{0.0f, 0.0f, 0.0f}, 0.5f, false, "around the eye"},
        {{0.0f, 0.0f, 0.5f}, 0.1f, false, "before the near plane"},
        {{0.0f, 0.0f, 500.0f}, 1.0f, false, "beyond the far plane"},
    };
    for (const SphereCase& c : cases)
        EXPECT_EQ(volume.Excludes(c.centre, c.radius), c.excluded) << c.what;
}

TEST(CullingVolume, OrthographicBoxExcludesOnlyBesideItsSides)
{
    // x from -10 to 10, y from -5 to 5 around the point (100, 0, 0), reversed depth as the shadow maps use it.
    const XMMATRIX view = XMMatrixTranslation(-100.0f, 0.0f, 0.0f);
    const CullingVolume volume =
        CullingVolume::FromViewProjection(XMMatrixMultiply(view, XMMatrixOrthographicLH(20.0f, 10.0f, 50.0f, -50.0f)));
    const SphereCase cases[] = {
        {{100.0f, 0.0f, 0.0f}, 1.0f, false, "centre"},
        {{110.5f, 0.0f, 0.0f}, 1.0f, false, "over the right side by half the radius"},
        {{111.5f, 0.0f, 0.0f}, 1.0f, true, "1.5 beyond the right side"},
        {{88.0f, 0.0f, 0.0f}, 1.0f, true, "2 beyond the left side"},
        {{100.0f, -6.5f, 0.0f}, 1.0f, true, "1.5 below"},
        {{100.0f, 0.0f, 1.0e6f}, 0.0f, false, "far outside the depth range"},
        {{100.0f, 0.0f, -1.0e6f}, 0.0f, false, "far before the depth range"},
    };
    for (const SphereCase& c : cases)
        EXPECT_EQ(volume.Excludes(c.centre, c.radius), c.excluded) << c.what;

    // A matrix that maps everything to zero gives no planes: nothing is excluded.
    const CullingVolume empty = CullingVolume::FromViewProjection(XMMatrixSet(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_FALSE(empty.Excludes(XMFLOAT3(1.0e6f, -1.0e6f, 3.0f), 0.0f));
}
