/*
 * Copies GPU resources into CPU memory for test checks. ReadTextureBytes and ReadBufferBytes make
 * a staging twin of the source, copy into it on the device context, map it and copy the bytes out.
 * The typed readers reinterpret those bytes as texels and convert them to floats. Each staging
 * resource is released before returning, whether or not the map worked, and a failure gives an
 * empty vector instead of an error.
 */
#include "tests/support/GpuReadback.h"

#include <gtest/gtest.h>

#include <cmath>

#include "graphics/D3DClass.h"
#include "graphics/Texture.h"

std::vector<uint8_t> ReadTextureBytes(D3DClass& device, ID3D11Resource* texture, size_t texelBytes)
{
    std::vector<uint8_t> bytes;
    ID3D11Texture2D* source = nullptr;
    // The source is queried only for its description: the extra reference is dropped at once, and
    // the caller keeps its own.
    if (!texture || FAILED(texture->QueryInterface(__uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&source))))
        return bytes;
    D3D11_TEXTURE2D_DESC desc{};
    source->GetDesc(&desc);
    source->Release();
    // One level of one slice: the staging copy takes subresource 0 only.
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Usage = D3D11_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    desc.MiscFlags = 0;
    if (desc.Format == DXGI_FORMAT_R32_TYPELESS)
        desc.Format = DXGI_FORMAT_R32_FLOAT;
    ID3D11Texture2D* staging = nullptr;
    if (FAILED(device.GetDevice()->CreateTexture2D(&desc, nullptr, &staging)))
        return bytes;
    ID3D11DeviceContext* context = device.GetDeviceContext();
    context->CopySubresourceRegion(staging, 0, 0, 0, 0, texture, 0, nullptr);
    D3D11_MAPPED_SUBRESOURCE mapped{};
    if (SUCCEEDED(context->Map(staging, 0, D3D11_MAP_READ, 0, &mapped)))
    {
        // Rows are packed with the caller's texel size, leaving out any padding after each mapped
        // row. A 3x2 texture at 4 bytes per texel gives rowBytes 12 and 24 bytes in all, whatever
        // RowPitch is.
        const size_t rowBytes = desc.Width * texelBytes;
        bytes.resize(rowBytes * desc.Height);
        for (UINT y = 0; y < desc.Height; ++y)
            std::memcpy(&bytes[y * rowBytes], static_cast<const uint8_t*>(mapped.pData) + y * mapped.RowPitch,
                        rowBytes);
        context->Unmap(staging, 0);
    }
    staging->Release();
    return bytes;
}

std::vector<uint32_t> ReadTexels(D3DClass& device, ID3D11Resource* texture)
{
    return ReadTexelsAs<uint32_t>(device, texture);
}

std::vector<float> ReadFloatTexels(D3DClass& device, ID3D11Resource* texture)
{
    return ReadTexelsAs<float>(device, texture);
}

namespace
{
struct Half4
{
    uint16_t x, y, z, w;
};

float SrgbToLinear(float value)
{
    // The sRGB decoding curve: linear below 0.04045, a 2.4 power above it. For example, 0.5 maps
    // to about 0.214.
    return value <= 0.04045f ? value / 12.92f : std::pow((value + 0.055f) / 1.055f, 2.4f);
}
}   // namespace

std::vector<DirectX::XMFLOAT4> ReadHalf4(D3DClass& device, ID3D11Resource* texture)
{
    using DirectX::PackedVector::XMConvertHalfToFloat;
    std::vector<DirectX::XMFLOAT4> texels;
    for (const Half4& h : ReadTexelsAs<Half4>(device, texture))
        texels.emplace_back(XMConvertHalfToFloat(h.x), XMConvertHalfToFloat(h.y), XMConvertHalfToFloat(h.z),
                            XMConvertHalfToFloat(h.w));
    return texels;
}

std::vector<DirectX::XMFLOAT4> ReadHalf4(D3DClass& device, const Texture& texture)
{
    EXPECT_EQ(texture.GetDesc().Format, DXGI_FORMAT_R16G16B16A16_FLOAT);
    // A record without a resource passes null, which reads as an empty result.
    return ReadHalf4(device, texture.GetResource() ? *texture.GetResource() : nullptr);
}

std::vector<DirectX::XMFLOAT4> ReadLinearColours(D3DClass& device, ID3D11Resource* texture, DXGI_FORMAT format)
{
    if (format == DXGI_FORMAT_R16G16B16A16_FLOAT)
        return ReadHalf4(device, texture);
    const bool bgra = format == DXGI_FORMAT_B8G8R8A8_UNORM || format == DXGI_FORMAT_B8G8R8A8_UNORM_SRGB;
    const bool srgb = format == DXGI_FORMAT_R8G8B8A8_UNORM_SRGB || format == DXGI_FORMAT_B8G8R8A8_UNORM_SRGB;
    std::vector<DirectX::XMFLOAT4> colours;
    for (uint32_t texel : ReadTexels(device, texture))
    {
        float channel[4];
        for (int i = 0; i < 4; ++i)
            channel[i] = ((texel >> (8 * i)) & 0xff) / 255.0f;
        // BGRA formats swap the first and third bytes into x and z. Texel 0xFF0000FF read as
        // B8G8R8A8_UNORM gives (0, 0, 1, 1); read as RGBA it gives (1, 0, 0, 1).
        DirectX::XMFLOAT4 colour(channel[bgra ? 2 : 0], channel[1], channel[bgra ? 0 : 2], channel[3]);
        if (srgb)
        {
            // Only the colour channels are decoded; alpha stays as read.
            colour.x = SrgbToLinear(colour.x);
            colour.y = SrgbToLinear(colour.y);
            colour.z = SrgbToLinear(colour.z);
        }
        colours.push_back(colour);
    }
    return colours;
}

std::vector<uint8_t> ReadBufferBytes(D3DClass& device, ID3D11Buffer* buffer)
{
    std::vector<uint8_t> bytes;
    if (!buffer)
        return bytes;
    D3D11_BUFFER_DESC desc{};
    buffer->GetDesc(&desc);
    // Only the size carries over: a staging buffer has no binding, flags or structure.
    const D3D11_BUFFER_DESC stagingDesc{desc.ByteWidth, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ, 0, 0};
    ID3D11Buffer* staging = nullptr;
    if (FAILED(device.GetDevice()->CreateBuffer(&stagingDesc, nullptr, &staging)))
        return bytes;
    ID3D11DeviceContext* context = device.GetDeviceContext();
    // The staging buffer has the source's ByteWidth, so the whole buffer is copied.
    context->CopyResource(staging, buffer);
    D3D11_MAPPED_SUBRESOURCE mapped{};
    if (SUCCEEDED(context->Map(staging, 0, D3D11_MAP_READ, 0, &mapped)))
    {
        const auto* data = static_cast<const uint8_t*>(mapped.pData);
        bytes.assign(data, data + desc.ByteWidth);
        context->Unmap(staging, 0);
    }
    staging->Release();
    return bytes;
}

std::vector<uint16_t> ReadDepthSlices(D3DClass& device, const Texture& texture)
{
    D3D11_TEXTURE2D_DESC desc = texture.description;
    desc.Usage = D3D11_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    ID3D11Texture2D* staging = nullptr;
    std::vector<uint16_t> values;
    if (FAILED(device.GetDevice()->CreateTexture2D(&desc, nullptr, &staging)))
        return values;
    device.GetDeviceContext()->CopyResource(staging, *texture.resource);
    // Each slice is mapped as subresource number slice. A failed map stops the loop, and the
    // slices read so far are returned.
    for (UINT slice = 0; slice < desc.ArraySize; ++slice)
    {
        D3D11_MAPPED_SUBRESOURCE mapped{};
        if (FAILED(device.GetDeviceContext()->Map(staging, slice, D3D11_MAP_READ, 0, &mapped)))
            break;
        for (UINT y = 0; y < desc.Height; ++y)
        {
            const auto* row =
                reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(mapped.pData) + y * mapped.RowPitch);
            // Width 16-bit values per row with the row padding skipped: a 4x4 array of 2 slices
            // gives 32 values.
            values.insert(values.end(), row, row + desc.Width);
        }
        device.GetDeviceContext()->Unmap(staging, slice);
    }
    staging->Release();
    return values;
}
