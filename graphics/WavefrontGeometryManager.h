#pragma once

#include <map>
#include <string>
#include <unordered_map>

#include "core/Singleton.h"
#include "graphics/GeometryEntry.h"

// Loads the meshes named in the configuration section "Wavefront" and hands out each shape of
// each file by the shape's name. Owns neither the geometries nor their buffers.
class WavefrontGeometryManager : public Singleton<WavefrontGeometryManager>
{
public:
    // Deleted at exit after the texture and sound managers.
    static constexpr int kSingletonExitOrder = 3;

    WavefrontGeometryManager();
    ~WavefrontGeometryManager() override = default;

    // Loads every non-empty wide-string entry of the section, in the order of the entry names, so
    // that when two files hold a shape of the same name the same file wins on every run.
    void LoadAll();
    // Loads the files of the given entries (entry name to file path) in the map's order.
    void LoadFiles(const std::map<std::string, std::wstring>& files);
    // Loads one OBJ file and adds its shapes; a path without ".obj" is ignored.
    void LoadFile(const std::wstring& path);
    // The entry of the shape; a missing name logs "Can't find geometry named " + name once and
    // gets a level-3 sphere placeholder, so the caller always has something to draw.
    GeometryEntry GetGeometry(const std::wstring& name);
    // Stores the entry unless the name is taken; true when stored.
    bool AddGeometry(const std::wstring& name, const GeometryEntry& entry);

private:
    std::unordered_map<std::wstring, GeometryEntry> m_geometries;
};

// Reads one OBJ file into its shapes, each a WavefrontOBJGeometry centred on its own centroid; the
// first shape of a name wins. Empty when the file cannot be read.
std::unordered_map<std::wstring, GeometryEntry> LoadWavefrontOBJ(const std::string& path);
