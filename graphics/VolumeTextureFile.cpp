/*
 * Decodes the vol header into edges, voxel size and data size, plans each mip level's offset and
 * pitches, and accepts a file only when both the header's data size and the file's length match
 * that plan. Parse works on bytes in memory and ReadFile on a file; both clear levels and data
 * first and go through ParseHeader, which replaces levels only after every check passes, so a
 * false return leaves levels empty.
 */
#include "graphics/VolumeTextureFile.h"

#include <cstdio>
#include <cstring>

namespace
{
// Assembles the bytes least significant first and then copies the bit pattern into a signed value;
// for example, bytes 01 02 00 00 give 513.
int32_t ReadInt32(const uint8_t* bytes)
{
    // The file is little-endian whatever the host is.
    const uint32_t value =
        uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) | (uint32_t(bytes[3]) << 24);
    int32_t result;
    std::memcpy(&result, &value, sizeof(result));
    return result;
}
}   // namespace

uint32_t VolumeTextureFile::LevelCount(int32_t width, int32_t height, int32_t depth)
{
    uint32_t levels = 1;
    // Only a cube gets a chain: edge 5 gives levels of edge 5, 2 and 1, so three levels, while a 4
    // x 4 x 2 volume gets one.
    if (width == height && width == depth)
        for (int32_t edge = width; edge > 1; edge /= 2)
            ++levels;
    return levels;
}

bool VolumeTextureFile::ParseHeader(const uint8_t (&header)[kHeaderBytes], uint64_t fileSize, std::string& reason)
{
    levels.clear();
    data.clear();
    width = ReadInt32(header);
    height = ReadInt32(header + 4);
    depth = ReadInt32(header + 8);
    bytesPerVoxel = ReadInt32(header + 12);
    dataSize = ReadInt32(header + 16);

    if (width < 1 || height < 1 || depth < 1 || width > kMaxEdge || height > kMaxEdge || depth > kMaxEdge)
    {
        reason = "volume size " + std::to_string(width) + " x " + std::to_string(height) + " x " +
                 std::to_string(depth) + " is outside 1 to " + std::to_string(kMaxEdge);
        return false;
    }
    if (bytesPerVoxel != kBytesPerVoxel)
    {
        reason = "bytes per voxel is " + std::to_string(bytesPerVoxel) + ", the format needs " +
                 std::to_string(kBytesPerVoxel);
        return false;
    }

    const uint32_t levelCount = LevelCount(width, height, depth);
    uint64_t required = 0;
    std::vector<Level> planned;
    planned.reserve(levelCount);
    for (uint32_t k = 0; k < levelCount; ++k)
    {
        Level level;
        // A single-level volume keeps its own three edges; a chain halves the cube's edge.
        level.width = levelCount == 1 ? uint32_t(width) : uint32_t(width) >> k;
        // In a chain the three edges are equal, so width serves for height and depth too.
        level.height = levelCount == 1 ? uint32_t(height) : uint32_t(width) >> k;
        level.depth = levelCount == 1 ? uint32_t(depth) : uint32_t(width) >> k;
        // Each level starts where the previous ones end; for example, a cube of edge 2 has level 0
        // of 2*2*2*8 = 64 bytes at offset 0 and level 1 of 8 bytes at offset 64, so 72 bytes in
        // all.
        level.offset = static_cast<size_t>(required);
        level.rowPitch = level.width * kBytesPerVoxel;
        level.slicePitch = level.rowPitch * level.height;
        // The sum is kept in 64 bits because a 2048-edge cube's level 0 alone is 2^36 bytes,
        // beyond 32 bits, while one of its slices (2^25 bytes) still fits the 32-bit pitch.
        required += uint64_t(level.slicePitch) * level.depth;
        planned.push_back(level);
    }
    // The negative test comes first so that the cast to unsigned cannot turn a negative size into
    // a large value that happens to match.
    if (dataSize < 0 || uint64_t(dataSize) != required)
    {
        reason = "data size " + std::to_string(dataSize) + " does not match the " + std::to_string(required) +
                 " bytes its levels need";
        return false;
    }
    // The file must be exactly header plus data, so trailing bytes are refused as well as missing
    // ones.
    if (fileSize != kHeaderBytes + required)
    {
        reason = "file holds " + std::to_string(fileSize) + " bytes, its header describes " +
                 std::to_string(kHeaderBytes + required);
        return false;
    }
    levels = std::move(planned);
    return true;
}

bool VolumeTextureFile::Parse(const uint8_t* bytes, size_t size, std::string& reason)
{
    levels.clear();
    data.clear();
    if (!bytes || size < kHeaderBytes)
    {
        reason = "file is shorter than its header";
        return false;
    }
    // The header is copied into a fixed array because ParseHeader takes an array reference.
    uint8_t header[kHeaderBytes];
    std::memcpy(header, bytes, kHeaderBytes);
    if (!ParseHeader(header, size, reason))
        return false;
    // At this point size equals header plus required, so data receives exactly dataSize bytes.
    data.assign(bytes + kHeaderBytes, bytes + size);
    return true;
}

bool VolumeTextureFile::ReadFile(const std::wstring& path, std::string& reason, bool& opened)
{
    levels.clear();
    data.clear();
    opened = false;
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file)
    {
        reason = "cannot open";
        return false;
    }
    // From here on, a false return means the file opened but was short, malformed or unreadable;
    // the caller can tell that apart from "cannot open".
    opened = true;
    bool ok = false;
    uint8_t header[kHeaderBytes];
    if (std::fseek(file, 0, SEEK_END) != 0)
        reason = "read error";
    else
    {
        // _ftelli64 reports the length in 64 bits, so a file larger than a 32-bit long can hold
        // still compares correctly with the header.
        const long long length = _ftelli64(file);
        std::rewind(file);
        if (length < static_cast<long long>(kHeaderBytes) || std::fread(header, 1, kHeaderBytes, file) != kHeaderBytes)
            reason = "file is shorter than its header";
        // The header is checked against the file's size before any voxel is read, so a header
        // that promises more than the file holds allocates nothing.
        else if (ParseHeader(header, uint64_t(length), reason))
        {
            // dataSize has already been matched against the file's length, so this allocation
            // never exceeds what the file holds.
            data.resize(size_t(dataSize));
            ok = std::fread(data.data(), 1, data.size(), file) == data.size();
            if (!ok)
            {
                reason = "read error";
                // A short read clears levels and data, so the object looks unparsed rather than
                // half filled.
                levels.clear();
                data.clear();
            }
        }
    }
    // The file is closed on every path once it has opened.
    std::fclose(file);
    return ok;
}
