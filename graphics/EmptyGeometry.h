#pragma once

#include "graphics/Geometry.h"

// No buffers; its owner sets the vertex count (and the topology when it needs another) before
// drawing. The sky draws through one.
class EmptyGeometry : public Geometry
{
public:
    EmptyGeometry() = default;
    ~EmptyGeometry() override = default;
    void Draw() override;
};
