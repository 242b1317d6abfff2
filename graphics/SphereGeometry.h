#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "graphics/Geometry.h"

// An icosphere of radius 1 around the origin: the icosahedron subdivided level times (at most 9).
// Each level's mesh is built once per process and kept in MeshCache; spheres of one level share
// their buffers. Also the placeholder for a missing Wavefront shape.
class SphereGeometry : public Geometry
{
public:
    static constexpr uint32_t kMaxLevel = 9;

    struct Mesh
    {
        std::vector<SphereVertex> vertices;
        std::vector<uint32_t> indices;
    };

    explicit SphereGeometry(uint32_t subdivisionLevel);
    ~SphereGeometry() override = default;
    void Draw() override;

    // The mesh of the level (clamped to kMaxLevel), built on first use.
    static const Mesh& BuildMesh(uint32_t subdivisionLevel);
    // Appends the unit-length midpoint of positions a and b and returns its index. Midpoints are
    // not shared between neighbouring faces.
    static uint32_t AddMidpoint(std::vector<DirectX::XMFLOAT3>& positions, uint32_t a, uint32_t b);
    // Levels built so far, by clamped level.
    static std::map<uint32_t, Mesh>& MeshCache();
};
