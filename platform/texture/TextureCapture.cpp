/*
 * Reads a non-multisampled 1D, 2D or 3D Direct3D 11 texture back to the CPU. CaptureTexture takes
 * the description from the concrete texture type, has CapturedTexture::Initialize lay out the
 * packed subresources and allocate the pixels, then creates a readable staging twin and copies
 * into it on the GPU. Each subresource is then mapped in turn and its rows are copied, dropping
 * the driver's padding. The loop maps index i onto subresources[i], so Initialize must list the
 * entries in Direct3D's subresource order.
 */
#include "platform/texture/TextureCapture.h"

#include <algorithm>
#include <cstring>

#include "graphics/DeviceSlots.h"
#include "platform/texture/FormatSize.h"

namespace DirectX
{
using DeviceSlots::SafeRelease;

// Resets every field, so a released capture has no subresources and no pixels.
void CapturedTexture::Release()
{
    *this = CapturedTexture();
}

bool CapturedTexture::Initialize(D3D11_RESOURCE_DIMENSION dimension_, DXGI_FORMAT format_, uint32_t width_,
                                 uint32_t height_, uint32_t depth_, uint32_t arraySize_, uint32_t mipLevels_,
                                 bool isCube_)
{
    Release();
    const uint32_t bits = BitsPerPixel(format_);
    if (bits == 0 || width_ == 0 || height_ == 0 || depth_ == 0 || arraySize_ == 0 || mipLevels_ == 0)
        return false;
    dimension = dimension_;
    format = format_;
    width = width_;
    height = height_;
    depth = depth_;
    arraySize = arraySize_;
    mipLevels = mipLevels_;
    isCube = isCube_;

    const bool compressed = IsBlockCompressed(format_);
    size_t total = 0;
    // Entries are item-major, one per mip, so index item * mipLevels + mip equals the Direct3D
    // subresource index.
    subresources.reserve(size_t(arraySize_) * mipLevels_);
    for (uint32_t item = 0; item < arraySize_; ++item)
    {
        uint32_t w = width_, h = height_, d = depth_;
        for (uint32_t mip = 0; mip < mipLevels_; ++mip)
        {
            Subresource sub;
            sub.width = w;
            sub.height = h;
            sub.depth = d;
            if (compressed)
            {
                // Block formats store 4x4 texel blocks of 8 bytes at 4 bits per texel and 16 bytes
                // otherwise: a 10x6 mip at 4 bits has 3 blocks (24 bytes) per row and 2 block
                // rows.
                sub.rowPitch = size_t(std::max<uint32_t>(1, (w + 3) / 4)) * (bits == 4 ? 8 : 16);
                sub.rowCount = std::max<uint32_t>(1, (h + 3) / 4);
            }
            else
            {
                // Rounded up to whole bytes: 3 texels at 4 bits give (12 + 7) / 8 = 2 bytes.
                sub.rowPitch = (size_t(w) * bits + 7) / 8;
                sub.rowCount = h;
            }
            sub.slicePitch = sub.rowPitch * sub.rowCount;
            sub.offset = total;
            // Each mip follows the previous one directly; a volume mip takes depth slices.
            total += sub.slicePitch * d;
            subresources.push_back(sub);
            // Sizes halve per mip with a floor of 1: 5 gives 2, then 1, then 1.
            w = std::max<uint32_t>(1, w / 2);
            h = std::max<uint32_t>(1, h / 2);
            d = std::max<uint32_t>(1, d / 2);
        }
    }
    pixels.assign(total, 0);
    return true;
}

HRESULT CaptureTexture(ID3D11Device* device, ID3D11DeviceContext* context, ID3D11Resource* source,
                       CapturedTexture& result)
{
    result.Release();
    if (!device || !context || !source)
        return E_INVALIDARG;

    D3D11_RESOURCE_DIMENSION dimension = D3D11_RESOURCE_DIMENSION_UNKNOWN;
    source->GetType(&dimension);

    ID3D11Resource* staging = nullptr;
    HRESULT hr = E_INVALIDARG;
    bool shaped = false;
    switch (dimension)
    {
    case D3D11_RESOURCE_DIMENSION_TEXTURE1D:
    {
        ID3D11Texture1D* texture = nullptr;
        hr = source->QueryInterface(__uuidof(ID3D11Texture1D), reinterpret_cast<void**>(&texture));
        if (FAILED(hr))
            return hr;
        D3D11_TEXTURE1D_DESC desc{};
        texture->GetDesc(&desc);
        texture->Release();
        // Initialize runs before the device call, so an unknown format or an empty shape is
        // refused without creating anything.
        shaped = result.Initialize(dimension, desc.Format, desc.Width, 1, 1, desc.ArraySize, desc.MipLevels, false);
        desc.Usage = D3D11_USAGE_STAGING;
        desc.BindFlags = 0;
        desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
        desc.MiscFlags = 0;
        ID3D11Texture1D* copy = nullptr;
        hr = shaped ? device->CreateTexture1D(&desc, nullptr, &copy) : E_INVALIDARG;
        staging = copy;
        break;
    }
    case D3D11_RESOURCE_DIMENSION_TEXTURE2D:
    {
        ID3D11Texture2D* texture = nullptr;
        hr = source->QueryInterface(__uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&texture));
        if (FAILED(hr))
            return hr;
        D3D11_TEXTURE2D_DESC desc{};
        texture->GetDesc(&desc);
        texture->Release();
        if (desc.SampleDesc.Count > 1)
            return E_INVALIDARG;
        const bool cube = (desc.MiscFlags & D3D11_RESOURCE_MISC_TEXTURECUBE) != 0;
        shaped =
            result.Initialize(dimension, desc.Format, desc.Width, desc.Height, 1, desc.ArraySize, desc.MipLevels, cube);
        desc.Usage = D3D11_USAGE_STAGING;
        desc.BindFlags = 0;
        desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
        // Only the cube flag is kept, so the staging copy has the source's face layout.
        desc.MiscFlags &= D3D11_RESOURCE_MISC_TEXTURECUBE;
        ID3D11Texture2D* copy = nullptr;
        hr = shaped ? device->CreateTexture2D(&desc, nullptr, &copy) : E_INVALIDARG;
        staging = copy;
        break;
    }
    case D3D11_RESOURCE_DIMENSION_TEXTURE3D:
    {
        ID3D11Texture3D* texture = nullptr;
        hr = source->QueryInterface(__uuidof(ID3D11Texture3D), reinterpret_cast<void**>(&texture));
        if (FAILED(hr))
            return hr;
        D3D11_TEXTURE3D_DESC desc{};
        texture->GetDesc(&desc);
        texture->Release();
        shaped =
            result.Initialize(dimension, desc.Format, desc.Width, desc.Height, desc.Depth, 1, desc.MipLevels, false);
        desc.Usage = D3D11_USAGE_STAGING;
        desc.BindFlags = 0;
        desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
        desc.MiscFlags = 0;
        ID3D11Texture3D* copy = nullptr;
        hr = shaped ? device->CreateTexture3D(&desc, nullptr, &copy) : E_INVALIDARG;
        staging = copy;
        break;
    }
    default:
        return E_INVALIDARG;
    }
    // This also catches a creation call that succeeded without producing a texture; it is reported
    // as E_FAIL.
    if (FAILED(hr) || !staging)
    {
        SafeRelease(staging);
        result.Release();
        return FAILED(hr) ? hr : E_FAIL;
    }

    // The staging texture shares the source's format, size, mip count and array size, as
    // CopyResource requires.
    context->CopyResource(staging, source);
    for (size_t index = 0; index < result.subresources.size(); ++index)
    {
        const CapturedTexture::Subresource& sub = result.subresources[index];
        D3D11_MAPPED_SUBRESOURCE mapped{};
        // Mapping a staging resource for reading waits until the GPU copy has finished.
        hr = context->Map(staging, static_cast<UINT>(index), D3D11_MAP_READ, 0, &mapped);
        if (FAILED(hr))
            break;
        // The driver's pitches may be padded but must cover the packed layout, or the row copies
        // would read past the mapped data.
        if (!mapped.pData || mapped.RowPitch < sub.rowPitch ||
            (sub.depth > 1 && mapped.DepthPitch < mapped.RowPitch * sub.rowCount))
        {
            context->Unmap(staging, static_cast<UINT>(index));
            hr = E_FAIL;
            break;
        }
        uint8_t* destination = result.Pixels(index);
        for (uint32_t slice = 0; slice < sub.depth; ++slice)
        {
            // Driver pitches step through the mapped source and packed pitches through the
            // destination, so only rowPitch bytes of each row are kept.
            const uint8_t* sourceSlice = static_cast<const uint8_t*>(mapped.pData) + size_t(slice) * mapped.DepthPitch;
            for (size_t row = 0; row < sub.rowCount; ++row)
                std::memcpy(destination + slice * sub.slicePitch + row * sub.rowPitch,
                            sourceSlice + row * mapped.RowPitch, sub.rowPitch);
        }
        context->Unmap(staging, static_cast<UINT>(index));
    }
    staging->Release();
    // The staging texture is released on every path after its creation; a failed map or pitch
    // check leaves the capture empty.
    if (FAILED(hr))
        result.Release();
    return hr;
}
}   // namespace DirectX
