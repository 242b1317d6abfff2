/*
 * Draw only calls the base class's DrawVertices, binding no buffers.
 */
#include "graphics/EmptyGeometry.h"

void EmptyGeometry::Draw()
{
    DrawVertices();
}
