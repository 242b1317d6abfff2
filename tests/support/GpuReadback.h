#pragma once
// Reading GPU resources back in tests: a 2D texture's first subresource or a buffer's bytes,
// copied through a staging resource the CPU can map.

#include <d3d11_1.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/math/XMath.h"

class D3DClass;
class Texture;

// Subresource 0 of a 2D texture, row by row without row padding, taking texelBytes bytes per
// texel; empty when the texture is not a 2D texture or cannot be copied or mapped. A typeless
// 32-bit depth texture reads as R32_FLOAT.
std::vector<uint8_t> ReadTextureBytes(D3DClass& device, ID3D11Resource* texture, size_t texelBytes);

// Read-back bytes as whole values of T (bytes after the last whole value are dropped).
template <class T> std::vector<T> BytesAs(const std::vector<uint8_t>& bytes)
{
    std::vector<T> values(bytes.size() / sizeof(T));
    if (!values.empty())
        std::memcpy(values.data(), bytes.data(), values.size() * sizeof(T));
    return values;
}

// The same as texels of type T (which is one texel's size).
template <class T> std::vector<T> ReadTexelsAs(D3DClass& device, ID3D11Resource* texture)
{
    return BytesAs<T>(ReadTextureBytes(device, texture, sizeof(T)));
}

// Formats of four 8-bit channels, one 32-bit texel each.
std::vector<uint32_t> ReadTexels(D3DClass& device, ID3D11Resource* texture);
// Single-channel 32-bit float textures (depth copies, R32_FLOAT).
std::vector<float> ReadFloatTexels(D3DClass& device, ID3D11Resource* texture);
// Half-float RGBA textures (R16G16B16A16, typeless or not), as floats.
std::vector<DirectX::XMFLOAT4> ReadHalf4(D3DClass& device, ID3D11Resource* texture);
// The same for a texture record, whose format must be R16G16B16A16_FLOAT (a test failure otherwise).
std::vector<DirectX::XMFLOAT4> ReadHalf4(D3DClass& device, const Texture& texture);
// Texels as linear colours when read as the given format: RGBA16F as it is; four 8-bit channels
// (RGBA or BGRA order) scaled to 0..1, with the sRGB curve undone for the _SRGB formats.
std::vector<DirectX::XMFLOAT4> ReadLinearColours(D3DClass& device, ID3D11Resource* texture, DXGI_FORMAT format);

// Depth values of every slice of a 16-bit depth texture or texture array, slice after slice, row
// by row; empty when it cannot be copied.
std::vector<uint16_t> ReadDepthSlices(D3DClass& device, const Texture& texture);

// The whole buffer's bytes; empty when it cannot be copied or mapped.
std::vector<uint8_t> ReadBufferBytes(D3DClass& device, ID3D11Buffer* buffer);
