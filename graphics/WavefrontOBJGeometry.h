#pragma once

#include "graphics/Geometry.h"

// A mesh read from a Wavefront OBJ file: one vertex buffer of 56-byte vertices and one 32-bit
// index buffer drawn as a triangle list.
class WavefrontOBJGeometry : public Geometry
{
public:
    WavefrontOBJGeometry() = default;
    ~WavefrontOBJGeometry() override = default;
    void Draw() override;
};
