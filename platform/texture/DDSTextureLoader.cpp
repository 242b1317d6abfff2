/*
 * Turns the bytes of a DDS file into a Direct3D 11 texture in two stages. ParseDDS checks the
 * magic, the classic header and, when the pixel format asks for it, the DX10 header, then settles
 * dimension, format, array size and mip count and rejects shapes Direct3D 11 cannot hold. It then
 * walks every subresource to prove that each one lies inside the buffer.
 * CreateDDSTextureFromFileEx reads the whole file through ReadFileBytes and runs ParseDDS on it.
 * It fills the 1D, 2D or 3D description, hands the subresource list (whose pointers aim into that
 * byte buffer) straight to the device, and then makes the shader-resource view.
 */
#include "platform/texture/DDSTextureLoader.h"

#include <algorithm>
#include <cstring>

#include "core/Debug.h"
#include "platform/texture/DDSFormat.h"
#include "platform/texture/FileBytes.h"
#include "platform/texture/FormatSize.h"

namespace DirectX
{
namespace
{
using namespace DdsFormat;

// Row pitch and row count of one mip level; false when they do not fit 32 bits.
bool SurfaceInfo(UINT width, UINT height, DXGI_FORMAT format, uint64_t& rowPitch, uint64_t& rows)
{
    // Block formats count 4x4 blocks, rounded up and never below one. A BC1 level 10 texels wide
    // has (10 + 3) / 4 = 3 blocks of 8 bytes, so a row pitch of 24, and a 1x1 mip still takes one
    // whole block.
    if (IsBlockCompressed(format))
    {
        // Four bits per texel marks the 8-byte block formats (BC1, BC4); every other block format
        // here uses 16-byte blocks.
        const uint64_t blockBytes = BitsPerPixel(format) == 4 ? 8 : 16;
        rowPitch = std::max<uint64_t>(1, (uint64_t(width) + 3) / 4) * blockBytes;
        rows = std::max<uint64_t>(1, (uint64_t(height) + 3) / 4);
    }
    else
    {
        // Uncompressed rows round partial bytes up to a whole byte, and each row of texels is one
        // row.
        rowPitch = (uint64_t(width) * BitsPerPixel(format) + 7) / 8;
        rows = height;
    }
    // Both values are computed in 64 bits so the check itself cannot wrap, and passing it lets the
    // caller narrow them to UINT for D3D11_SUBRESOURCE_DATA.
    return rowPitch <= UINT32_MAX && rowPitch * rows <= UINT32_MAX;
}

// Maps the masks of a classic header that has no four-character code to a DXGI format by exact
// match of bit count and all four masks. Anything else, including a known layout at another bit
// count, gives UNKNOWN, which ParseDDS then rejects.
DXGI_FORMAT FormatFromMasks(const PixelFormat& pf)
{
    auto is = [&](uint32_t r, uint32_t g, uint32_t b, uint32_t a)
    { return pf.r == r && pf.g == g && pf.b == b && pf.a == a; };
    // The RGB flag decides the branch outright: an RGB layout that matches no entry returns
    // UNKNOWN rather than falling through to the luminance and alpha tests.
    if (pf.flags & kPixelRgb)
    {
        if (pf.bitCount == 32)
        {
            if (is(0xff, 0xff00, 0xff0000, 0xff000000))
                return DXGI_FORMAT_R8G8B8A8_UNORM;
            if (is(0xff0000, 0xff00, 0xff, 0xff000000))
                return DXGI_FORMAT_B8G8R8A8_UNORM;
            if (is(0xff0000, 0xff00, 0xff, 0))
                return DXGI_FORMAT_B8G8R8X8_UNORM;
            if (is(0x3ff, 0xffc00, 0x3ff00000, 0xc0000000))
                return DXGI_FORMAT_R10G10B10A2_UNORM;
            if (is(0xffff, 0xffff0000, 0, 0))
                return DXGI_FORMAT_R16G16_UNORM;
            if (is(0xffffffff, 0, 0, 0))
                return DXGI_FORMAT_R32_FLOAT;
        }
        if (pf.bitCount == 16)
        {
            if (is(0x7c00, 0x3e0, 0x1f, 0x8000))
                return DXGI_FORMAT_B5G5R5A1_UNORM;
            if (is(0xf800, 0x7e0, 0x1f, 0))
                return DXGI_FORMAT_B5G6R5_UNORM;
            if (is(0xf00, 0xf0, 0xf, 0xf000))
                return DXGI_FORMAT_B4G4R4A4_UNORM;
        }
        return DXGI_FORMAT_UNKNOWN;
    }
    // Luminance layouts become red-only formats, and luminance with an alpha mask becomes
    // two-channel R8G8.
    if (pf.flags & kPixelLuminance)
    {
        if (pf.bitCount == 8 && is(0xff, 0, 0, 0))
            return DXGI_FORMAT_R8_UNORM;
        if (pf.bitCount == 16 && is(0xffff, 0, 0, 0))
            return DXGI_FORMAT_R16_UNORM;
        if (pf.bitCount == 16 && is(0xff, 0, 0, 0xff00))
            return DXGI_FORMAT_R8G8_UNORM;
        return DXGI_FORMAT_UNKNOWN;
    }
    if ((pf.flags & kPixelAlpha) && pf.bitCount == 8)
        return DXGI_FORMAT_A8_UNORM;
    return DXGI_FORMAT_UNKNOWN;
}

// Several legacy codes share one format: DXT2 and DXT3 both give BC2, DXT4 and DXT5 both give BC3,
// and the ATI codes match the unsigned BC4 and BC5 ones. Unlisted codes give UNKNOWN.
DXGI_FORMAT FormatFromFourCC(uint32_t code)
{
    switch (code)
    {
    case kFourCCDXT1:
        return DXGI_FORMAT_BC1_UNORM;
    case kFourCCDXT2:
    case kFourCCDXT3:
        return DXGI_FORMAT_BC2_UNORM;
    case kFourCCDXT4:
    case kFourCCDXT5:
        return DXGI_FORMAT_BC3_UNORM;
    case kFourCCATI1:
    case kFourCCBC4U:
        return DXGI_FORMAT_BC4_UNORM;
    case kFourCCBC4S:
        return DXGI_FORMAT_BC4_SNORM;
    case kFourCCATI2:
    case kFourCCBC5U:
        return DXGI_FORMAT_BC5_UNORM;
    case kFourCCBC5S:
        return DXGI_FORMAT_BC5_SNORM;
    case kCodeA16B16G16R16:
        return DXGI_FORMAT_R16G16B16A16_UNORM;
    case kCodeQ16W16V16U16:
        return DXGI_FORMAT_R16G16B16A16_SNORM;
    case kCodeR16F:
        return DXGI_FORMAT_R16_FLOAT;
    case kCodeG16R16F:
        return DXGI_FORMAT_R16G16_FLOAT;
    case kCodeA16B16G16R16F:
        return DXGI_FORMAT_R16G16B16A16_FLOAT;
    case kCodeR32F:
        return DXGI_FORMAT_R32_FLOAT;
    case kCodeG32R32F:
        return DXGI_FORMAT_R32G32_FLOAT;
    case kCodeA32B32G32R32F:
        return DXGI_FORMAT_R32G32B32A32_FLOAT;
    default:
        return DXGI_FORMAT_UNKNOWN;
    }
}

// Counts halvings of the largest side down to 1, plus the top level. For 256x128x1 the loop sees
// 256, 128, ..., 2, giving 9 levels.
UINT FullMipCount(UINT width, UINT height, UINT depth)
{
    UINT levels = 1;
    for (UINT size = std::max({width, height, depth}); size > 1; size /= 2)
        ++levels;
    return levels;
}

// Records why parsing stopped and returns E_FAIL, so each check can bail out in one line.
HRESULT Reject(std::string& reason, const char* text)
{
    reason = text;
    return E_FAIL;
}
}   // namespace

HRESULT ParseDDS(const uint8_t* data, size_t size, DDSTextureInfo& info, std::string& reason)
{
    // Resetting info first means a rejected file never leaves fields or subresources from an
    // earlier call.
    info = DDSTextureInfo();
    // From here on, size is at least the magic plus the classic header, so size - offset cannot
    // wrap for any offset reached below.
    if (!data || size < 4 + kHeaderBytes)
        return Reject(reason, "shorter than its header");
    uint32_t magic = 0;
    std::memcpy(&magic, data, 4);
    if (magic != kMagic)
        return Reject(reason, "not a DDS file");
    // Copied with memcpy rather than cast, so the buffer needs no particular alignment.
    Header header;
    std::memcpy(&header, data + 4, kHeaderBytes);
    if (header.size != kHeaderBytes || header.pixelFormat.size != kPixelFormatBytes)
        return Reject(reason, "header or pixel-format size field is wrong");

    size_t offset = 4 + kHeaderBytes;
    info.width = header.width;
    info.height = header.height;
    info.depth = 1;
    info.arraySize = 1;
    // A mip count of zero is read as a single level.
    info.mipLevels = header.mipMapCount == 0 ? 1 : header.mipMapCount;

    // The DX10 header is present only when the four-character flag is set and the code is DX10;
    // any other code names a classic format.
    const bool dx10 = (header.pixelFormat.flags & kPixelFourCC) && header.pixelFormat.fourCC == kFourCCDX10;
    if (dx10)
    {
        // Compared as remaining bytes rather than as offset + 20 against size, so the test cannot
        // overflow.
        if (size - offset < kHeader10Bytes)
            return Reject(reason, "extended header reaches past the end of the file");
        Header10 header10;
        std::memcpy(&header10, data + offset, kHeader10Bytes);
        offset += kHeader10Bytes;
        // The DX10 format is taken as stored; a value the loader cannot size is caught later when
        // BitsPerPixel returns 0.
        info.format = static_cast<DXGI_FORMAT>(header10.format);
        info.arraySize = header10.arraySize;
        if (info.arraySize == 0)
            return Reject(reason, "array size is zero");
        switch (header10.dimension)
        {
        case D3D11_RESOURCE_DIMENSION_TEXTURE1D:
            if ((header.flags & kFlagDepth) && header.height != 1)
                return Reject(reason, "1D texture with a height");
            info.height = 1;
            break;
        case D3D11_RESOURCE_DIMENSION_TEXTURE2D:
            if (header10.miscFlag & kMiscTextureCube)
                info.isCube = true;
            break;
        case D3D11_RESOURCE_DIMENSION_TEXTURE3D:
            if (!(header.flags & kFlagDepth))
                return Reject(reason, "volume texture without depth");
            // Only a single volume is accepted, because the volume description built later has no
            // array axis.
            if (info.arraySize > 1)
                return Reject(reason, "volume texture array");
            info.depth = header.depth;
            break;
        default:
            return Reject(reason, "unknown resource dimension");
        }
        info.dimension = static_cast<D3D11_RESOURCE_DIMENSION>(header10.dimension);
    }
    else
    {
        // A classic header gives the format either by code or by masks; a failed lookup leaves
        // UNKNOWN for the BitsPerPixel check below.
        info.format = (header.pixelFormat.flags & kPixelFourCC) ? FormatFromFourCC(header.pixelFormat.fourCC)
                                                                : FormatFromMasks(header.pixelFormat);
        // Without a DX10 header the depth flag alone makes a volume. Otherwise the texture is 2D,
        // and a cube is accepted only when all six face bits are set.
        if (header.flags & kFlagDepth)
        {
            info.dimension = D3D11_RESOURCE_DIMENSION_TEXTURE3D;
            info.depth = header.depth;
        }
        else
        {
            info.dimension = D3D11_RESOURCE_DIMENSION_TEXTURE2D;
            if (header.caps2 & kCaps2Cube)
            {
                if ((header.caps2 & kCaps2AllFaces) != kCaps2AllFaces)
                    return Reject(reason, "cube map without all six faces");
                info.isCube = true;
            }
        }
        // A volume cap on a file without the depth flag contradicts the dimension chosen above and
        // is refused.
        if ((header.caps2 & kCaps2Volume) && info.dimension != D3D11_RESOURCE_DIMENSION_TEXTURE3D)
            return Reject(reason, "volume flag without depth");
    }

    if (BitsPerPixel(info.format) == 0)
        return Reject(reason, "unsupported pixel format");
    if (info.width == 0 || info.height == 0 || info.depth == 0)
        return Reject(reason, "zero width, height or depth");
    // Both header kinds count cubes, not faces, so the count becomes faces here. A classic cube
    // gives 6, and a DX10 array of 2 cubes gives 12. The limits and the subresource walk below use
    // this face count.
    if (info.isCube)
        info.arraySize *= 6;

    switch (info.dimension)
    {
    case D3D11_RESOURCE_DIMENSION_TEXTURE1D:
        if (info.width > D3D11_REQ_TEXTURE1D_U_DIMENSION || info.arraySize > D3D11_REQ_TEXTURE1D_ARRAY_AXIS_DIMENSION)
            return Reject(reason, "larger than a 1D texture can be");
        break;
    case D3D11_RESOURCE_DIMENSION_TEXTURE2D:
        if (info.width > D3D11_REQ_TEXTURE2D_U_OR_V_DIMENSION || info.height > D3D11_REQ_TEXTURE2D_U_OR_V_DIMENSION ||
            info.arraySize > D3D11_REQ_TEXTURE2D_ARRAY_AXIS_DIMENSION || (info.isCube && info.width != info.height))
            return Reject(reason, "larger than a 2D texture can be, or a cube face that is not square");
        break;
    default:
        if (info.width > D3D11_REQ_TEXTURE3D_U_V_OR_W_DIMENSION ||
            info.height > D3D11_REQ_TEXTURE3D_U_V_OR_W_DIMENSION || info.depth > D3D11_REQ_TEXTURE3D_U_V_OR_W_DIMENSION)
            return Reject(reason, "larger than a volume texture can be");
        break;
    }
    // A mip chain may be shorter than full but never longer: a 256x128 texture accepts 1 to 9
    // levels.
    if (info.mipLevels > D3D11_REQ_MIP_LEVELS || info.mipLevels > FullMipCount(info.width, info.height, info.depth))
        return Reject(reason, "more mip levels than the size allows");

    // Every subresource must lie inside the file.
    info.subresources.reserve(size_t(info.arraySize) * info.mipLevels);
    // Walks subresources in Direct3D's order, the whole mip chain of each item (each cube face)
    // before the next, advancing offset exactly as the data is laid out in the file.
    for (UINT item = 0; item < info.arraySize; ++item)
    {
        UINT w = info.width, h = info.height, d = info.depth;
        for (UINT mip = 0; mip < info.mipLevels; ++mip)
        {
            uint64_t rowPitch = 0, rows = 0;
            // Sizes are recomputed per level from the halved dimensions, so block formats keep
            // their at-least-one-block rounding all the way down to 1x1.
            if (!SurfaceInfo(w, h, info.format, rowPitch, rows))
                return Reject(reason, "surface too large");
            const uint64_t sliceBytes = rowPitch * rows;
            const uint64_t bytes = sliceBytes * d;
            // Bytes are compared with what remains, not offset + bytes with size, so an oversized
            // header value fails here instead of wrapping.
            if (bytes > size - offset)
                return Reject(reason, "pixel data shorter than the header says");
            // The pointer aims into the caller's buffer and nothing is copied, which is why the
            // bytes must outlive info.subresources.
            info.subresources.push_back(
                D3D11_SUBRESOURCE_DATA{data + offset, static_cast<UINT>(rowPitch), static_cast<UINT>(sliceBytes)});
            offset += static_cast<size_t>(bytes);
            // Each level halves with a floor of 1: 10x6 goes to 5x3, then 2x1, then 1x1.
            w = std::max<UINT>(1, w / 2);
            h = std::max<UINT>(1, h / 2);
            d = std::max<UINT>(1, d / 2);
        }
    }
    // No header field is read for the alpha mode, so a parsed file always reports UNKNOWN.
    info.alphaMode = DDS_ALPHA_MODE_UNKNOWN;
    return S_OK;
}

HRESULT CreateDDSTextureFromFileEx(ID3D11Device* device, ID3D11DeviceContext*, const wchar_t* fileName, size_t maxSize,
                                   D3D11_USAGE usage, unsigned int bindFlags, unsigned int cpuAccessFlags,
                                   unsigned int miscFlags, bool, ID3D11Resource** texture,
                                   ID3D11ShaderResourceView** textureView, DDS_ALPHA_MODE* alphaMode)
{
    // Clearing the outputs first lets every early return leave them null without further work;
    // texture is required, while textureView and alphaMode are optional.
    if (texture)
        *texture = nullptr;
    if (textureView)
        *textureView = nullptr;
    if (alphaMode)
        *alphaMode = DDS_ALPHA_MODE_UNKNOWN;
    if (!device || !fileName || !texture)
        return E_INVALIDARG;

    const std::wstring path(fileName);
    std::vector<uint8_t> bytes;
    // This buffer must stay alive until the Create call below, since the parsed subresources point
    // into it.
    if (!ReadFileBytes(fileName, bytes))
    {
        Debug::LogError(L"DDS file could not be read: " + path, LogLevel::Message);
        return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    }
    DDSTextureInfo info;
    std::string reason;
    // maxSize limits the largest of width, height and depth; 0 skips this test, leaving only the
    // Direct3D limits checked in ParseDDS.
    if (FAILED(ParseDDS(bytes.data(), bytes.size(), info, reason)) ||
        (maxSize > 0 && std::max({info.width, info.height, info.depth}) > maxSize))
    {
        Debug::LogError(L"DDS file rejected (" + std::wstring(reason.begin(), reason.end()) + L"): " + path, LogLevel::Message);
        return E_FAIL;
    }

    HRESULT hr = E_FAIL;
    // The parsed dimension picks the description. Anything other than 1D or 2D is created as 3D,
    // and ParseDDS lets only the three known dimensions through.
    if (info.dimension == D3D11_RESOURCE_DIMENSION_TEXTURE1D)
    {
        const D3D11_TEXTURE1D_DESC desc{info.width, info.mipLevels, info.arraySize, info.format,
                                        usage,      bindFlags,      cpuAccessFlags, miscFlags};
        ID3D11Texture1D* created = nullptr;
        hr = device->CreateTexture1D(&desc, info.subresources.data(), &created);
        *texture = created;
    }
    else if (info.dimension == D3D11_RESOURCE_DIMENSION_TEXTURE2D)
    {
        D3D11_TEXTURE2D_DESC desc{};
        desc.Width = info.width;
        desc.Height = info.height;
        desc.MipLevels = info.mipLevels;
        desc.ArraySize = info.arraySize;
        desc.Format = info.format;
        desc.SampleDesc = {1, 0};
        desc.Usage = usage;
        desc.BindFlags = bindFlags;
        desc.CPUAccessFlags = cpuAccessFlags;
        // The cube flag is added to whatever misc flags the caller passed, so a cube file always
        // becomes a cube resource.
        desc.MiscFlags = miscFlags | (info.isCube ? D3D11_RESOURCE_MISC_TEXTURECUBE : 0);
        ID3D11Texture2D* created = nullptr;
        hr = device->CreateTexture2D(&desc, info.subresources.data(), &created);
        *texture = created;
    }
    else
    {
        const D3D11_TEXTURE3D_DESC desc{info.width, info.height, info.depth,     info.mipLevels, info.format,
                                        usage,      bindFlags,   cpuAccessFlags, miscFlags};
        ID3D11Texture3D* created = nullptr;
        hr = device->CreateTexture3D(&desc, info.subresources.data(), &created);
        *texture = created;
    }
    // A success code with a null texture also counts as failure, so a view is never requested for
    // a null resource.
    if (FAILED(hr) || !*texture)
    {
        *texture = nullptr;
        Debug::LogError(L"DDS texture refused by the device: " + path, LogLevel::Message);
        return FAILED(hr) ? hr : E_FAIL;
    }
    if (textureView && (bindFlags & D3D11_BIND_SHADER_RESOURCE))
    {
        // A null description asks for the default view over the whole resource.
        hr = device->CreateShaderResourceView(*texture, nullptr, textureView);
        // On view failure the texture is released and both outputs are nulled, so the caller is
        // left nothing to release.
        if (FAILED(hr))
        {
            (*texture)->Release();
            *texture = nullptr;
            *textureView = nullptr;
            Debug::LogError(L"DDS texture view refused by the device: " + path, LogLevel::Message);
            return hr;
        }
    }
    // alphaMode is written only on success; on failure it keeps the UNKNOWN set at the start.
    if (alphaMode)
        *alphaMode = info.alphaMode;
    return S_OK;
}
}   // namespace DirectX
