/*
 * Reads OBJ text through tinyobjloader and turns each shape into shared vertices and 32-bit
 * triangle indices, checking every index before it is used. A corner is a triple of position,
 * normal and texture-coordinate indices, and equal triples share one vertex. Once every corner is
 * read, the vertices are moved to centre on the shape's centroid and tangent frames are computed
 * triangle by triangle. ReadFile and ReadStream differ only in their source; both log the loader's
 * own text, and then BuildShapes keeps the shapes that pass and logs the rest.
 */
#include "graphics/WavefrontOBJReader.h"

#include <cmath>
#include <unordered_map>

#include <tiny_obj_loader.h>

#include "core/Configuration.h"
#include "core/Debug.h"

using namespace DirectX;

namespace
{
// Identifies a corner by its three indices as the loader gives them, with -1 where the corner has
// no normal or texture coordinate.
struct CornerKey
{
    int position;
    int normal;
    int uv;
    bool operator==(const CornerKey& other) const
    {
        return position == other.position && normal == other.normal && uv == other.uv;
    }
};

struct CornerKeyHash
{
    size_t operator()(const CornerKey& key) const
    {
        // Mixes the three indices by repeated multiply and xor; the casts make -1 hash as
        // 0xFFFFFFFF, and the final shift folds high bits into the low ones.
        uint64_t h = uint32_t(key.position);
        h = h * 0x9E3779B97F4A7C15ull ^ uint32_t(key.normal);
        h = h * 0x9E3779B97F4A7C15ull ^ uint32_t(key.uv);
        return static_cast<size_t>(h ^ (h >> 29));
    }
};

std::wstring Widen(const std::string& text)
{
    // Character by character, as the rest of the engine widens 8-bit names.
    return StringToWString(text);
}

// Builds one shape; false with the reason when its data cannot make a mesh.
bool BuildShape(const tinyobj::attrib_t& attrib, const tinyobj::shape_t& source, WavefrontShape& shape,
                std::string& reason)
{
    const tinyobj::mesh_t& mesh = source.mesh;
    // An empty shape is refused here; otherwise the centroid would divide 0 by a count of 0.
    if (mesh.indices.empty())
    {
        reason = "it has no triangles";
        return false;
    }
    if (mesh.indices.size() % 3 != 0)
    {
        reason = "its index count " + std::to_string(mesh.indices.size()) + " is not a multiple of 3";
        return false;
    }
    // Every face must have three corners because the indices are later taken three at a time as
    // one triangle.
    for (unsigned int corners : mesh.num_face_vertices)
    {
        if (corners != 3)
        {
            reason = "it has a face of " + std::to_string(corners) + " corners";
            return false;
        }
    }

    // These count whole entries: a position or normal is three floats and a texture coordinate is
    // two.
    const long long positionCount = static_cast<long long>(attrib.vertices.size() / 3);
    const long long normalCount = static_cast<long long>(attrib.normals.size() / 3);
    const long long uvCount = static_cast<long long>(attrib.texcoords.size() / 2);
    std::unordered_map<CornerKey, uint32_t, CornerKeyHash> cornerToVertex;
    cornerToVertex.reserve(mesh.indices.size());
    shape.vertices.clear();
    shape.indices.clear();
    shape.indices.reserve(mesh.indices.size());
    for (size_t i = 0; i < mesh.indices.size(); ++i)
    {
        const tinyobj::index_t& index = mesh.indices[i];
        // A position is required, so -1 is refused here, while the normal and texture coordinate
        // checks below let -1 through to mean absent.
        if (index.vertex_index < 0 || index.vertex_index >= positionCount)
        {
            // The message adds 1 to match OBJ's counting from 1; for example, stored index 9 is
            // reported as 10.
            reason = "position index " + std::to_string(index.vertex_index + 1) + " is outside the file's " +
                     std::to_string(positionCount) + " positions";
            return false;
        }
        if (index.normal_index < -1 || index.normal_index >= normalCount)
        {
            reason = "normal index " + std::to_string(index.normal_index + 1) + " is outside the file's " +
                     std::to_string(normalCount) + " normals";
            return false;
        }
        if (index.texcoord_index < -1 || index.texcoord_index >= uvCount)
        {
            reason = "texture coordinate index " + std::to_string(index.texcoord_index + 1) +
                     " is outside the file's " + std::to_string(uvCount) + " texture coordinates";
            return false;
        }

        const CornerKey key{index.vertex_index, index.normal_index, index.texcoord_index};
        // The candidate index is the vertex's future slot; if the key already exists, the earlier
        // vertex's index is reused and nothing is pushed.
        auto inserted = cornerToVertex.emplace(key, static_cast<uint32_t>(shape.vertices.size()));
        if (inserted.second)
        {
            // The vertex is zero-initialised, so an absent normal stays zero, which
            // ComputeTangentFrame treats as no normal and replaces with the face normal.
            Vertex vertex{};
            const size_t p = size_t(index.vertex_index) * 3;
            vertex.position = XMFLOAT3(attrib.vertices[p], attrib.vertices[p + 1], attrib.vertices[p + 2]);
            // A non-finite position is refused because it would spoil the centroid and, through
            // it, every centred position.
            if (!std::isfinite(vertex.position.x) || !std::isfinite(vertex.position.y) ||
                !std::isfinite(vertex.position.z))
            {
                reason = "position " + std::to_string(index.vertex_index + 1) + " is not a finite number";
                return false;
            }
            if (index.normal_index >= 0)
            {
                const size_t n = size_t(index.normal_index) * 3;
                vertex.normal = XMFLOAT3(attrib.normals[n], attrib.normals[n + 1], attrib.normals[n + 2]);
            }
            if (index.texcoord_index >= 0)
            {
                const size_t t = size_t(index.texcoord_index) * 2;
                vertex.uv = XMFLOAT2(attrib.texcoords[t], attrib.texcoords[t + 1]);
            }
            shape.vertices.push_back(vertex);
        }
        shape.indices.push_back(inserted.first->second);
    }

    // The centroid in single precision, as the positions are stored.
    XMFLOAT3 sum(0.0f, 0.0f, 0.0f);
    for (const Vertex& vertex : shape.vertices)
    {
        sum.x += vertex.position.x;
        sum.y += vertex.position.y;
        sum.z += vertex.position.z;
    }
    // The count is at least 1 here, because the shape has indices and each index adds or reuses a
    // vertex; for example, a triangle at (0,0,0), (3,0,0) and (0,3,0) centres on (1,1,0).
    const float count = static_cast<float>(shape.vertices.size());
    shape.centroid = XMFLOAT3(sum.x / count, sum.y / count, sum.z / count);
    // Finite positions can still sum past float's range; for example, two x values of 3e38 add up
    // to infinity.
    if (!std::isfinite(shape.centroid.x) || !std::isfinite(shape.centroid.y) || !std::isfinite(shape.centroid.z))
    {
        reason = "its positions are too large to centre";
        return false;
    }
    for (Vertex& vertex : shape.vertices)
    {
        vertex.position.x -= shape.centroid.x;
        vertex.position.y -= shape.centroid.y;
        vertex.position.z -= shape.centroid.z;
    }
    // Frames are computed after centring, which is harmless because positions enter only as
    // differences. A vertex shared by several triangles keeps the tangent and bitangent of the
    // last triangle that touches it.
    for (size_t k = 0; k + 2 < shape.indices.size(); k += 3)
        Vertex::ComputeTangentFrame(shape.vertices[shape.indices[k]], shape.vertices[shape.indices[k + 1]],
                                    shape.vertices[shape.indices[k + 2]]);
    return true;
}

void BuildShapes(const tinyobj::attrib_t& attrib, const std::vector<tinyobj::shape_t>& sources,
                 const std::string& sourceName, std::vector<WavefrontShape>& shapes)
{
    // A file with no shapes is logged and gives an empty list, yet ReadFile and ReadStream still
    // return true.
    if (sources.empty())
    {
        Debug::LogError("Wavefront file " + sourceName + " holds no shape with triangles", LogLevel::Warning);
        return;
    }
    shapes.reserve(sources.size());
    for (const tinyobj::shape_t& source : sources)
    {
        WavefrontShape shape;
        shape.name = Widen(source.name);
        std::string reason;
        // A failing shape is logged and skipped, and the shapes that pass keep their file order.
        if (BuildShape(attrib, source, shape, reason))
            shapes.push_back(std::move(shape));
        else
            Debug::LogError("Wavefront shape \"" + source.name + "\" in " + sourceName + " left out: " + reason, LogLevel::Warning);
    }
}

void LogLoaderText(const std::string& warning, const std::string& error)
{
    if (!warning.empty())
        Debug::Log(warning);
    if (!error.empty())
        Debug::Log(error);
}
}   // namespace

bool WavefrontOBJReader::ReadFile(const std::string& path, std::vector<WavefrontShape>& shapes)
{
    shapes.clear();
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> sources;
    std::vector<tinyobj::material_t> materials;
    std::string warning, error;
    const bool loaded = tinyobj::LoadObj(&attrib, &sources, &materials, &warning, &error, path.c_str(), nullptr);
    // The loader's text is logged even when loading succeeds, since warnings can come with a file
    // that loaded.
    LogLoaderText(warning, error);
    if (!loaded)
    {
        Debug::LogError("Could not read Wavefront file " + path, LogLevel::Warning);
        return false;
    }
    BuildShapes(attrib, sources, path, shapes);
    // This returns true even when every shape was left out; callers then see an empty shapes list.
    return true;
}

bool WavefrontOBJReader::ReadStream(std::istream& stream, const std::string& sourceName,
                                    std::vector<WavefrontShape>& shapes)
{
    shapes.clear();
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> sources;
    std::vector<tinyobj::material_t> materials;
    std::string warning, error;
    const bool loaded = tinyobj::LoadObj(&attrib, &sources, &materials, &warning, &error, &stream);
    LogLoaderText(warning, error);
    if (!loaded)
    {
        Debug::LogError("Could not read Wavefront file " + sourceName, LogLevel::Warning);
        return false;
    }
    BuildShapes(attrib, sources, sourceName, shapes);
    return true;
}
