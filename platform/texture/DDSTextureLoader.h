#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <d3d11_1.h>

namespace DirectX
{
enum DDS_ALPHA_MODE
{
    DDS_ALPHA_MODE_UNKNOWN = 0,
    DDS_ALPHA_MODE_STRAIGHT = 1,
    DDS_ALPHA_MODE_PREMULTIPLIED = 2,
    DDS_ALPHA_MODE_OPAQUE = 3,
    DDS_ALPHA_MODE_CUSTOM = 4,
};

// A DDS file's texture after every header field was checked against the file:
// its shape, its format and where each subresource's bytes lie in the file
// (Direct3D's order: the mips of item 0, then of item 1, ...).
struct DDSTextureInfo
{
    D3D11_RESOURCE_DIMENSION dimension = D3D11_RESOURCE_DIMENSION_UNKNOWN;
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
    UINT width = 0;
    UINT height = 0;
    UINT depth = 1;
    UINT arraySize = 1;   // cube maps: six per cube
    UINT mipLevels = 1;
    bool isCube = false;
    DDS_ALPHA_MODE alphaMode = DDS_ALPHA_MODE_UNKNOWN;
    std::vector<D3D11_SUBRESOURCE_DATA> subresources;
};

// Reads the DDS bytes (the "DDS " magic first). On failure returns E_FAIL and
// gives the reason; the bytes must outlive the subresource pointers.
HRESULT ParseDDS(const uint8_t* data, size_t size, DDSTextureInfo& info, std::string& reason);

// Reads a DDS file (1D, 2D, cube, array and volume textures with their mips)
// into a texture and its default shader-resource view. maxSize 0 allows
// Direct3D 11's own limits. Failures return an error code, with the reason
// logged at level 0; the outputs are then null.
HRESULT CreateDDSTextureFromFileEx(ID3D11Device* device, ID3D11DeviceContext* context, const wchar_t* fileName,
                                   size_t maxSize, D3D11_USAGE usage, unsigned int bindFlags,
                                   unsigned int cpuAccessFlags, unsigned int miscFlags, bool forceSRGB,
                                   ID3D11Resource** texture, ID3D11ShaderResourceView** textureView,
                                   DDS_ALPHA_MODE* alphaMode);
}   // namespace DirectX
