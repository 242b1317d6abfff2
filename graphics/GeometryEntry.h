#pragma once

#include "platform/math/XMath.h"

class Geometry;

// A shape handed out by the Wavefront geometry manager: the geometry (not owned; it stays in
// Geometry::LiveGeometries) and the centroid that was taken off its positions.
struct GeometryEntry
{
    DirectX::XMFLOAT3 offset;
    Geometry* geometry = nullptr;
};
