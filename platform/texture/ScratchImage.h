#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <dxgiformat.h>

namespace DirectX
{
// One 2D image in memory: size, format, row and slice pitch in bytes, pixels.
struct Image
{
    size_t width = 0;
    size_t height = 0;
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
    size_t rowPitch = 0;
    size_t slicePitch = 0;
    uint8_t* pixels = nullptr;
};

// What an image file holds.
struct TexMetadata
{
    size_t width = 0;
    size_t height = 0;
    size_t depth = 1;
    size_t arraySize = 1;
    size_t mipLevels = 1;
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
};

// Owns the pixels of a single 2D image (one mip level, one item, one slice).
class ScratchImage
{
public:
    // Allocates zeroed pixels; false for a zero size or a format without a known pixel size.
    bool Initialize2D(DXGI_FORMAT format, size_t width, size_t height);
    void Release();

    // The image for mip 0, item 0, slice 0; null for anything else or when empty.
    const Image* GetImage(size_t mip, size_t item, size_t slice) const;
    const TexMetadata& GetMetadata() const { return m_metadata; }
    uint8_t* GetPixels() { return m_pixels.data(); }
    size_t GetPixelsSize() const { return m_pixels.size(); }

    // Bytes per pixel of the uncompressed formats the loaders produce, else 0.
    static size_t BytesPerPixel(DXGI_FORMAT format);

private:
    TexMetadata m_metadata;
    Image m_image;
    std::vector<uint8_t> m_pixels;
};
}   // namespace DirectX
