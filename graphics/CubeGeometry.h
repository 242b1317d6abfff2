#pragma once

#include <array>

#include "graphics/Geometry.h"

// A unit cube (corners at -1 and 1) with four vertices of its own per face. All cubes share one
// pair of buffers.
class CubeGeometry : public Geometry
{
public:
    CubeGeometry();
    ~CubeGeometry() override = default;
    void Draw() override;

    // The 24 vertices with their tangent frames and the 36 indices.
    static std::array<Vertex, 24> BuildVertices();
    static const std::array<uint32_t, 36> kIndices;
};
