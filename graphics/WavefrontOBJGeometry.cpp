/*
 * Draws the mesh through the base Geometry's indexed draw.
 */
#include "graphics/WavefrontOBJGeometry.h"

void WavefrontOBJGeometry::Draw()
{
    DrawIndexed();
}
