#pragma once

#include <cstddef>

#include <d3d11_1.h>

namespace DirectX
{
// Reads an image file through the Windows Imaging Component (PNG, JPEG, BMP,
// GIF, TIFF ... whatever codecs the system has) into an R8G8B8A8_UNORM
// texture with one mip level and its default shader-resource view. COM must be
// initialised on the calling thread. maxSize 0 allows Direct3D 11's own 2D
// limit; larger images are refused. Failures return an error code, with the
// reason logged at level 0; the outputs are then null.
HRESULT CreateWICTextureFromFileEx(ID3D11Device* device, ID3D11DeviceContext* context, const wchar_t* fileName,
                                   size_t maxSize, D3D11_USAGE usage, unsigned int bindFlags,
                                   unsigned int cpuAccessFlags, unsigned int miscFlags, bool forceSRGB,
                                   ID3D11Resource** texture, ID3D11ShaderResourceView** textureView);
}   // namespace DirectX
