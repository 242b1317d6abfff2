/*
 * Four vertices, drawn with no buffers bound by this class.
 */
#include "graphics/FullScreenQuad.h"

FullScreenQuad::FullScreenQuad()
{
    m_vertexCount = 4;
}

void FullScreenQuad::Draw()
{
    DrawVertices();
}
