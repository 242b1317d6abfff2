#pragma once

#include <istream>
#include <string>
#include <vector>

#include "graphics/Vertex.h"

// One shape of a Wavefront OBJ file, ready for a vertex and an index buffer: its vertices
// centred on the shape's centroid, with tangent frames, and its triangle indices.
struct WavefrontShape
{
    std::wstring name;
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    DirectX::XMFLOAT3 centroid;
};

// Turns OBJ text into shapes through tinyobjloader. Every index is checked against the lists it
// points into, and a shape whose indices do not make whole triangles, point outside the file's
// positions, normals or texture coordinates, or whose positions are not finite, is left out with
// a level-1 message naming the file and the shape; a file that cannot be read or gives no shape
// at all is reported at level 1 too.
class WavefrontOBJReader
{
public:
    // False when tinyobjloader cannot read the file (its own text goes to the log as well);
    // shapes then empty.
    static bool ReadFile(const std::string& path, std::vector<WavefrontShape>& shapes);
    // The same over text in memory; material libraries are not read.
    static bool ReadStream(std::istream& stream, const std::string& sourceName, std::vector<WavefrontShape>& shapes);
};
