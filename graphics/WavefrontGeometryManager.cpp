/*
 * Reads the OBJ files named in the configuration into per-shape geometry entries, keyed by shape
 * name. The first entry stored under a name stays, whether it came from an earlier file or is the
 * placeholder sphere that GetGeometry made for a missing name.
 */
#include "graphics/WavefrontGeometryManager.h"

#include <vector>

#include "core/Configuration.h"
#include "core/Debug.h"
#include "graphics/SphereGeometry.h"
#include "graphics/WavefrontOBJGeometry.h"
#include "graphics/WavefrontOBJReader.h"

namespace
{
constexpr uint32_t kPlaceholderSphereLevel = 3;
}

std::unordered_map<std::wstring, GeometryEntry> LoadWavefrontOBJ(const std::string& path)
{
    std::unordered_map<std::wstring, GeometryEntry> result;
    std::vector<WavefrontShape> shapes;
    if (!WavefrontOBJReader::ReadFile(path, shapes))
        return result;
    for (const WavefrontShape& shape : shapes)
    {
        // A later shape with a name already taken in this file is skipped before any geometry is
        // built for it.
        if (result.count(shape.name) != 0)
            continue;
        WavefrontOBJGeometry* geometry = new WavefrontOBJGeometry();
        geometry->Init(shape.vertices, shape.indices);
        result.emplace(shape.name, GeometryEntry{shape.centroid, geometry});
    }
    return result;
}

WavefrontGeometryManager::WavefrontGeometryManager() : m_geometries(8)
{
    m_geometries.max_load_factor(1.0f);
}

void WavefrontGeometryManager::LoadAll()
{
    const std::unordered_map<std::string, std::wstring> entries = Configuration::GetWStringsMatching("Wavefront");
    // Copying into a std::map sorts the entries by name, and that fixes the load order.
    LoadFiles(std::map<std::string, std::wstring>(entries.begin(), entries.end()));
}

void WavefrontGeometryManager::LoadFiles(const std::map<std::string, std::wstring>& files)
{
    for (const auto& entry : files)
        if (!entry.second.empty())
            LoadFile(entry.second);
}

void WavefrontGeometryManager::LoadFile(const std::wstring& path)
{
    // The test is a substring match, so ".obj" anywhere in the path passes, not only as the
    // extension.
    if (path.find(L".obj") == std::wstring::npos)
        return;
    // AddGeometry refuses names that are already stored, so a shape from an earlier file keeps its
    // place.
    for (const auto& shape : LoadWavefrontOBJ(WStringToString(path)))
        AddGeometry(shape.first, shape.second);
}

GeometryEntry WavefrontGeometryManager::GetGeometry(const std::wstring& name)
{
    auto found = m_geometries.find(name);
    if (found != m_geometries.end())
        return found->second;
    Debug::LogError(L"Can't find geometry named " + name, LogLevel::Message);
    GeometryEntry placeholder{DirectX::XMFLOAT3(0.0f, 0.0f, 0.0f), new SphereGeometry(kPlaceholderSphereLevel)};
    // Storing the placeholder lets later lookups of the name find it without logging again, and a
    // later AddGeometry under that name returns false.
    m_geometries.emplace(name, placeholder);
    return placeholder;
}

bool WavefrontGeometryManager::AddGeometry(const std::wstring& name, const GeometryEntry& entry)
{
    // emplace leaves an existing entry untouched and reports false for it.
    return m_geometries.emplace(name, entry).second;
}
