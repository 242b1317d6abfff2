#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <d3d11_1.h>

namespace DirectX
{
// A texture copied back from the GPU: its shape and format and every subresource's texels,
// tightly packed, in Direct3D's subresource order (the mips of item 0, then those of item 1, ...;
// a volume's mip holds all its depth slices).
struct CapturedTexture
{
    struct Subresource
    {
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t depth = 1;
        size_t rowPitch = 0;     // bytes per row (per row of blocks for compressed formats)
        size_t rowCount = 0;     // rows per slice (rows of blocks for compressed formats)
        size_t slicePitch = 0;   // rowPitch * rowCount
        size_t offset = 0;       // into pixels
    };

    D3D11_RESOURCE_DIMENSION dimension = D3D11_RESOURCE_DIMENSION_UNKNOWN;
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
    uint32_t width = 0;
    uint32_t height = 1;
    uint32_t depth = 1;
    uint32_t arraySize = 1;   // faces count for cube maps: six per cube
    uint32_t mipLevels = 1;
    bool isCube = false;
    std::vector<Subresource> subresources;
    std::vector<uint8_t> pixels;

    void Release();
    // Lays out the subresources for the shape and format and sizes the pixels (zeroed); false for
    // a format without a known size or an empty shape.
    bool Initialize(D3D11_RESOURCE_DIMENSION dimension, DXGI_FORMAT format, uint32_t width, uint32_t height,
                    uint32_t depth, uint32_t arraySize, uint32_t mipLevels, bool isCube);
    uint8_t* Pixels(size_t subresource) { return pixels.data() + subresources[subresource].offset; }
    const uint8_t* Pixels(size_t subresource) const { return pixels.data() + subresources[subresource].offset; }
};

// Copies a 1D, 2D (arrays and cube maps included) or 3D texture through a staging copy into
// memory. Multisampled textures are not captured (E_INVALIDARG). Returns the first failing call's
// result; the capture is then empty.
HRESULT CaptureTexture(ID3D11Device* device, ID3D11DeviceContext* context, ID3D11Resource* source,
                       CapturedTexture& result);
}   // namespace DirectX
