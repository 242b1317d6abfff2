#pragma once

#include "graphics/Geometry.h"

// Four vertices without buffers: the vertex shader that draws it (such as
// "vsGenerateFullScreenQuad") derives the corners from the vertex index.
class FullScreenQuad : public Geometry
{
public:
    FullScreenQuad();
    ~FullScreenQuad() override = default;
    void Draw() override;
};
