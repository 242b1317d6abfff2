#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The engine's own volume-texture file ("vol"), little-endian: a 20-byte header of five signed
// 32-bit values (width, height, depth in voxels, bytes per voxel, data size in bytes) followed by
// the voxel data, mip level 0 first, each level depth slices of height rows of width voxels. The
// voxels are always R16G16B16A16_FLOAT (8 bytes). A cube of edge above 1 holds the full mip chain
// down to edge 1; any other volume holds one level.
class VolumeTextureFile
{
public:
    static constexpr size_t kHeaderBytes = 20;
    static constexpr int32_t kBytesPerVoxel = 8;
    // Direct3D 11's largest 3D texture edge.
    static constexpr int32_t kMaxEdge = 2048;

    struct Level
    {
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t depth = 0;
        size_t offset = 0;   // bytes from the start of the voxel data
        uint32_t rowPitch = 0;
        uint32_t slicePitch = 0;
    };

    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0;
    int32_t bytesPerVoxel = 0;
    int32_t dataSize = 0;
    std::vector<Level> levels;
    std::vector<uint8_t> data;

    // Number of levels a volume of this size holds.
    static uint32_t LevelCount(int32_t width, int32_t height, int32_t depth);

    // Reads and checks a whole file: the header must describe positive edges within Direct3D's
    // limit, 8 bytes per voxel, a data size equal to what its levels need and a file of exactly
    // header plus data. False with the reason otherwise; nothing is allocated for a header that
    // promises more bytes than the file holds.
    bool Parse(const uint8_t* bytes, size_t size, std::string& reason);
    // The header checks alone, against the size of the whole file; fills the fields and levels.
    bool ParseHeader(const uint8_t (&header)[kHeaderBytes], uint64_t fileSize, std::string& reason);
    // False with the reason "cannot open" when the file does not open, else as Parse.
    bool ReadFile(const std::wstring& path, std::string& reason, bool& opened);
};
