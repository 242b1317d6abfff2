#pragma once
// Scene images checked against geometry: a cube's outline projected into pixels with the camera's
// matrices, and how a drawn image covers that outline.

#include <d3d11.h>

#include <vector>

#include "platform/math/XMath.h"

class D3DClass;

// A pixel read back as a linear colour; covered when something was drawn there over the black clear.
struct Rgb
{
    float r, g, b;
    bool Covered() const { return r + g + b > 0.05f; }
};

// The texture's texels row by row as linear colours, read as the given format (RGBA16F, or four
// 8-bit channels in RGBA or BGRA order, sRGB or not).
std::vector<Rgb> ReadRgb(D3DClass& device, ID3D11Resource* texture, DXGI_FORMAT format);

// Counter-clockwise convex hull (monotone chain).
std::vector<DirectX::XMFLOAT2> ConvexHull(std::vector<DirectX::XMFLOAT2> points);
// Signed distance in pixels from the hull's outline: positive inside.
float DistanceInside(const std::vector<DirectX::XMFLOAT2>& hull, float x, float y);
// The outline in pixels of the cube from -1 to 1 on each axis, taken to clip space by toClip and
// seen on a square target of the given size.
std::vector<DirectX::XMFLOAT2> CubeOutline(DirectX::FXMMATRIX toClip, int size);

struct OutlineCoverage
{
    int covered = 0;
    int wrongInside = 0;    // clearly inside the outline but not drawn
    int wrongOutside = 0;   // clearly outside the outline but drawn
    float centreX = 0.0f;   // mean column of the covered pixels (their centres)
    int Wrong() const { return wrongInside + wrongOutside; }
};

// Compares a size x size image with the outline; pixels within one pixel of the edge count as right
// either way.
OutlineCoverage CompareWithOutline(const std::vector<Rgb>& pixels, int size,
                                   const std::vector<DirectX::XMFLOAT2>& outline);
