/*
 * Projects a cube into pixel space as a convex outline and scores a read-back image against it.
 * CubeOutline maps the cube's eight corners to pixels and passes them to ConvexHull.
 * CompareWithOutline then visits every pixel centre, gets its signed distance from DistanceInside
 * and tallies coverage and misplaced pixels. ReadRgb keeps the first three channels of each
 * read-back colour and drops the fourth.
 */
#include "ProjectedOutline.h"

#include <algorithm>
#include <cmath>

#include "tests/support/GpuReadback.h"

using namespace DirectX;

namespace
{
// This is the z of (a - o) x (b - o). It is positive when o, a, b turn left with x right and y up,
// and zero when the three points are collinear.
float Cross(const XMFLOAT2& o, const XMFLOAT2& a, const XMFLOAT2& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}
}   // namespace

std::vector<Rgb> ReadRgb(D3DClass& device, ID3D11Resource* texture, DXGI_FORMAT format)
{
    std::vector<Rgb> pixels;
    for (const XMFLOAT4& colour : ReadLinearColours(device, texture, format))
        pixels.push_back(Rgb{colour.x, colour.y, colour.z});
    return pixels;
}

std::vector<XMFLOAT2> ConvexHull(std::vector<XMFLOAT2> points)
{
    // The hull is built by the monotone chain method, which needs the points ordered by x, then by
    // y.
    std::sort(points.begin(), points.end(),
              [](const XMFLOAT2& a, const XMFLOAT2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    // Each pass appends at most one entry per point, so 2n slots always suffice.
    std::vector<XMFLOAT2> hull(2 * points.size());
    size_t k = 0;
    for (size_t i = 0; i < points.size(); ++i)
    {
        // Using <= 0 also pops collinear points, so only strict corners stay on the hull.
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    // t = k + 1 stops the upper pass from popping back into the finished lower chain.
    for (size_t i = points.size() - 1, t = k + 1; i > 0; --i)
    {
        while (k >= t && Cross(hull[k - 2], hull[k - 1], points[i - 1]) <= 0)
            --k;
        hull[k++] = points[i - 1];
    }
    // The upper pass ends on the first point again, so that duplicate is dropped. For example, a
    // square's 4 corners end with k = 5 and resize to 4.
    hull.resize(k - 1);
    return hull;
}

float DistanceInside(const std::vector<XMFLOAT2>& hull, float x, float y)
{
    // An empty hull returns this value, so every point counts as inside.
    float inside = 1e9f;
    for (size_t i = 0; i < hull.size(); ++i)
    {
        const XMFLOAT2& a = hull[i];
        const XMFLOAT2& b = hull[(i + 1) % hull.size()];
        // Cross divided by edge length is the perpendicular distance, positive on the edge's left.
        // The minimum over all edges is the distance to the nearest edge. For the square
        // (0,0),(10,0),(10,10),(0,10) and the point (5,2), the first edge gives 20 / 10 = 2.
        inside = std::min(inside, Cross(a, b, XMFLOAT2(x, y)) / std::hypot(b.x - a.x, b.y - a.y));
    }
    return inside;
}

std::vector<XMFLOAT2> CubeOutline(FXMMATRIX toClip, int size)
{
    std::vector<XMFLOAT2> corners;
    for (int i = 0; i < 8; ++i)
    {
        // Bits 0, 1 and 2 of i pick -1 or +1 on x, y and z, giving all eight corners.
        const XMVECTOR corner = XMVectorSet(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f, 1.0f);
        // TransformCoord divides by w, so the result is in NDC.
        const XMVECTOR ndc = XMVector3TransformCoord(corner, toClip);
        // Pixel rows grow downwards while clip-space y grows upwards.
        corners.emplace_back((XMVectorGetX(ndc) * 0.5f + 0.5f) * size, (0.5f - XMVectorGetY(ndc) * 0.5f) * size);
    }
    return ConvexHull(corners);
}

OutlineCoverage CompareWithOutline(const std::vector<Rgb>& pixels, int size, const std::vector<XMFLOAT2>& outline)
{
    OutlineCoverage result;
    float sumX = 0.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const bool covered = pixels[y * size + x].Covered();
            const float inside = DistanceInside(outline, x + 0.5f, y + 0.5f);
            result.covered += covered;
            sumX += covered ? x + 0.5f : 0.0f;
            // Pixels within one pixel of the edge add to neither count.
            result.wrongInside += inside > 1.0f && !covered;
            result.wrongOutside += inside < -1.0f && covered;
        }
    // When nothing is covered, 0 is returned instead of dividing by zero.
    result.centreX = result.covered ? sumX / result.covered : 0.0f;
    return result;
}
