#pragma once

#include <array>

#include "graphics/Geometry.h"

// A unit quad in the xy plane facing -z (corners at -1 and 1), for GUI elements, sprites and
// world quads. All quads share one pair of buffers.
class QuadGeometry : public Geometry
{
public:
    QuadGeometry();
    ~QuadGeometry() override = default;
    void Draw() override;

    // The four vertices with their tangent frames and the six indices.
    static std::array<Vertex, 4> BuildVertices();
    static const std::array<uint32_t, 6> kIndices;
};
