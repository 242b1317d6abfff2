/*
 * Serializes a captured texture into a DDS image. SaveToDDSMemory validates the capture, builds
 * the classic header, and decides whether the classic pixel format can name the texture or the
 * DX10 extension is needed. It then appends the magic, the headers and each subresource's bytes
 * from the capture's pixel buffer. SaveToDDSFile builds the same image in memory and writes it in
 * one go. The cube and array counts it writes are the ones ParseDDS reads back.
 */
#include "platform/texture/DDSTextureWriter.h"

#include <cstdio>
#include <cstring>

#include "platform/texture/DDSFormat.h"
#include "platform/texture/FormatSize.h"

namespace DirectX
{
namespace
{
using namespace DdsFormat;

// The classic pixel format that names this format, if there is one.
bool ClassicPixelFormat(DXGI_FORMAT format, PixelFormat& pf)
{
    // Starts from a zeroed pixel format carrying its own size, so each lambda fills only its own
    // fields and the rest stay 0.
    pf = PixelFormat{sizeof(PixelFormat), 0, 0, 0, 0, 0, 0, 0};
    auto masks = [&](uint32_t flags, uint32_t bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a)
    {
        pf.flags = flags;
        pf.bitCount = bits;
        pf.r = r;
        pf.g = g;
        pf.b = b;
        pf.a = a;
        return true;
    };
    auto fourCC = [&](uint32_t code)
    {
        pf.flags = kPixelFourCC;
        pf.fourCC = code;
        return true;
    };
    // Each listed format has a classic description that ParseDDS maps back to the same DXGI
    // format. BC2 and BC3 are written as DXT3 and DXT5, not as the DXT2 and DXT4 codes.
    switch (format)
    {
    case DXGI_FORMAT_R8G8B8A8_UNORM:
        return masks(kPixelRgb | kPixelAlphaPixels, 32, 0xff, 0xff00, 0xff0000, 0xff000000);
    case DXGI_FORMAT_B8G8R8A8_UNORM:
        return masks(kPixelRgb | kPixelAlphaPixels, 32, 0xff0000, 0xff00, 0xff, 0xff000000);
    case DXGI_FORMAT_B8G8R8X8_UNORM:
        return masks(kPixelRgb, 32, 0xff0000, 0xff00, 0xff, 0);
    case DXGI_FORMAT_R16G16_UNORM:
        return masks(kPixelRgb, 32, 0xffff, 0xffff0000, 0, 0);
    case DXGI_FORMAT_R8_UNORM:
        return masks(kPixelLuminance, 8, 0xff, 0, 0, 0);
    case DXGI_FORMAT_R16_UNORM:
        return masks(kPixelLuminance, 16, 0xffff, 0, 0, 0);
    case DXGI_FORMAT_BC1_UNORM:
        return fourCC(kFourCCDXT1);
    case DXGI_FORMAT_BC2_UNORM:
        return fourCC(kFourCCDXT3);
    case DXGI_FORMAT_BC3_UNORM:
        return fourCC(kFourCCDXT5);
    case DXGI_FORMAT_BC4_UNORM:
        return fourCC(kFourCCBC4U);
    case DXGI_FORMAT_BC5_UNORM:
        return fourCC(kFourCCBC5U);
    case DXGI_FORMAT_R16G16B16A16_UNORM:
        return fourCC(kCodeA16B16G16R16);
    case DXGI_FORMAT_R16G16B16A16_SNORM:
        return fourCC(kCodeQ16W16V16U16);
    case DXGI_FORMAT_R16_FLOAT:
        return fourCC(kCodeR16F);
    case DXGI_FORMAT_R16G16_FLOAT:
        return fourCC(kCodeG16R16F);
    case DXGI_FORMAT_R16G16B16A16_FLOAT:
        return fourCC(kCodeA16B16G16R16F);
    case DXGI_FORMAT_R32_FLOAT:
        return fourCC(kCodeR32F);
    case DXGI_FORMAT_R32G32_FLOAT:
        return fourCC(kCodeG32R32F);
    case DXGI_FORMAT_R32G32B32A32_FLOAT:
        return fourCC(kCodeA32B32G32R32F);
    // Any other format returns false, and the caller falls back to the DX10 header.
    default:
        return false;
    }
}

// Copies the object's in-memory bytes, so the layouts pinned by the static_asserts in DDSFormat
// are exactly what lands in the output.
template <class T> void Append(std::vector<uint8_t>& bytes, const T& value)
{
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&value);
    bytes.insert(bytes.end(), raw, raw + sizeof(T));
}
}   // namespace

HRESULT SaveToDDSMemory(const CapturedTexture& texture, DDS_FLAGS flags, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    // The capture must hold one subresource per item and mip, and a cube's item count must be
    // whole sets of six faces; anything else is refused before any byte is written.
    if (texture.subresources.empty() || texture.width == 0 ||
        texture.subresources.size() != size_t(texture.arraySize) * texture.mipLevels ||
        (texture.isCube && texture.arraySize % 6 != 0))
        return E_INVALIDARG;
    const bool volume = texture.dimension == D3D11_RESOURCE_DIMENSION_TEXTURE3D;

    Header header{};
    header.size = sizeof(Header);
    header.flags = kFlagCaps | kFlagHeight | kFlagWidth | kFlagPixelFormat;
    header.width = texture.width;
    header.height = texture.height;
    // Depth is written only for volumes; flat textures leave it 0.
    header.depth = volume ? texture.depth : 0;
    header.mipMapCount = texture.mipLevels;
    header.caps = kCapsTexture;
    if (texture.mipLevels > 1)
    {
        header.flags |= kFlagMipCount;
        header.caps |= kCapsMipmap | kCapsComplex;
    }
    if (volume)
    {
        header.flags |= kFlagDepth;
        header.caps |= kCapsComplex;
        header.caps2 |= kCaps2Volume;
    }
    if (texture.isCube)
    {
        header.caps |= kCapsComplex;
        header.caps2 |= kCaps2CubeAllFaces;
    }
    // The pitch field describes only the top level of the first item: the whole top slice for
    // block formats, one row otherwise.
    const CapturedTexture::Subresource& top = texture.subresources.front();
    if (IsBlockCompressed(texture.format))
    {
        header.flags |= kFlagLinearSize;
        header.pitchOrLinearSize = static_cast<uint32_t>(top.slicePitch);
    }
    else
    {
        header.flags |= kFlagPitch;
        header.pitchOrLinearSize = static_cast<uint32_t>(top.rowPitch);
    }

    // Arrays (other than one cube) and formats without a classic name need the extended header.
    const uint32_t items = texture.isCube ? texture.arraySize / 6 : texture.arraySize;
    // Cubes are counted as cubes: 12 captured faces make 2 items, which forces the DX10 header
    // with arraySize 2, and the loader multiplies this back to 12. ClassicPixelFormat comes last,
    // so it runs only when the other tests allow a classic header. If it returns false after
    // partly filling header.pixelFormat, the DX10 branch below overwrites that.
    const bool classic = !(flags & DDS_FLAGS_FORCE_DX10_EXT) && items == 1 &&
                         texture.dimension != D3D11_RESOURCE_DIMENSION_TEXTURE1D &&
                         ClassicPixelFormat(texture.format, header.pixelFormat);
    Header10 header10{};
    if (!classic)
    {
        header.pixelFormat = PixelFormat{sizeof(PixelFormat), kPixelFourCC, kFourCCDX10, 0, 0, 0, 0, 0};
        header10.format = static_cast<uint32_t>(texture.format);
        header10.dimension = static_cast<uint32_t>(texture.dimension);
        header10.miscFlag = texture.isCube ? kMiscTextureCube : 0;
        header10.arraySize = items;
    }

    bytes.reserve(4 + sizeof(Header) + (classic ? 0 : sizeof(Header10)) + texture.pixels.size());
    Append(bytes, kMagic);
    Append(bytes, header);
    if (!classic)
        Append(bytes, header10);
    // Subresources are already in the file's order: every item's mip chain in turn.
    for (size_t index = 0; index < texture.subresources.size(); ++index)
    {
        const CapturedTexture::Subresource& sub = texture.subresources[index];
        // A subresource spans slicePitch bytes per slice, times its depth.
        const size_t length = sub.slicePitch * sub.depth;
        // A subresource that reaches past the pixel buffer clears the partial output and refuses
        // the whole capture.
        if (sub.offset + length > texture.pixels.size())
        {
            bytes.clear();
            return E_INVALIDARG;
        }
        bytes.insert(bytes.end(), texture.pixels.begin() + sub.offset, texture.pixels.begin() + sub.offset + length);
    }
    return S_OK;
}

HRESULT SaveToDDSFile(const CapturedTexture& texture, DDS_FLAGS flags, const wchar_t* path)
{
    if (!path)
        return E_INVALIDARG;
    std::vector<uint8_t> bytes;
    HRESULT hr = SaveToDDSMemory(texture, flags, bytes);
    if (FAILED(hr))
        return hr;
    // The whole image is built before the file is opened, so a capture that fails validation never
    // creates or truncates a file.
    FILE* file = _wfopen(path, L"wb");
    if (!file)
        return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing is checked too, since buffered bytes may fail to reach the file only at close;
    // either failure removes the file rather than leaving a truncated image.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed)
    {
        _wremove(path);
        return HRESULT_FROM_WIN32(ERROR_WRITE_FAULT);
    }
    return S_OK;
}
}   // namespace DirectX
