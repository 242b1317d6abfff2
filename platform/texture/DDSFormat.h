#pragma once
// The DDS file layout shared by the DDS reader and writer: the magic word, the header and its
// DX10 extension, the flag bits of the header, its pixel format and its caps, and the four-character
// and numeric codes that name pixel formats in the classic header. All values little-endian.

#include <cstddef>
#include <cstdint>

namespace DirectX
{
namespace DdsFormat
{
constexpr uint32_t kMagic = 0x20534444;   // "DDS "
constexpr size_t kHeaderBytes = 124;
constexpr size_t kPixelFormatBytes = 32;
constexpr size_t kHeader10Bytes = 20;

// Header flags.
constexpr uint32_t kFlagCaps = 0x1;
constexpr uint32_t kFlagHeight = 0x2;
constexpr uint32_t kFlagWidth = 0x4;
constexpr uint32_t kFlagPitch = 0x8;
constexpr uint32_t kFlagPixelFormat = 0x1000;
constexpr uint32_t kFlagMipCount = 0x20000;
constexpr uint32_t kFlagLinearSize = 0x80000;
constexpr uint32_t kFlagDepth = 0x800000;

// Pixel-format flags.
constexpr uint32_t kPixelAlphaPixels = 0x1;
constexpr uint32_t kPixelAlpha = 0x2;
constexpr uint32_t kPixelFourCC = 0x4;
constexpr uint32_t kPixelRgb = 0x40;
constexpr uint32_t kPixelLuminance = 0x20000;

// Caps.
constexpr uint32_t kCapsComplex = 0x8;
constexpr uint32_t kCapsTexture = 0x1000;
constexpr uint32_t kCapsMipmap = 0x400000;
constexpr uint32_t kCaps2Cube = 0x200;
constexpr uint32_t kCaps2AllFaces = 0xFC00;
constexpr uint32_t kCaps2CubeAllFaces = kCaps2Cube | kCaps2AllFaces;
constexpr uint32_t kCaps2Volume = 0x200000;

// Misc flag of the DX10 header.
constexpr uint32_t kMiscTextureCube = 0x4;

constexpr uint32_t FourCC(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16) |
           (uint32_t(uint8_t(d)) << 24);
}

// Four-character codes of the classic header.
constexpr uint32_t kFourCCDXT1 = FourCC('D', 'X', 'T', '1');
constexpr uint32_t kFourCCDXT2 = FourCC('D', 'X', 'T', '2');
constexpr uint32_t kFourCCDXT3 = FourCC('D', 'X', 'T', '3');
constexpr uint32_t kFourCCDXT4 = FourCC('D', 'X', 'T', '4');
constexpr uint32_t kFourCCDXT5 = FourCC('D', 'X', 'T', '5');
constexpr uint32_t kFourCCATI1 = FourCC('A', 'T', 'I', '1');
constexpr uint32_t kFourCCATI2 = FourCC('A', 'T', 'I', '2');
constexpr uint32_t kFourCCBC4U = FourCC('B', 'C', '4', 'U');
constexpr uint32_t kFourCCBC4S = FourCC('B', 'C', '4', 'S');
constexpr uint32_t kFourCCBC5U = FourCC('B', 'C', '5', 'U');
constexpr uint32_t kFourCCBC5S = FourCC('B', 'C', '5', 'S');
// The DX10 header follows the classic one.
constexpr uint32_t kFourCCDX10 = FourCC('D', 'X', '1', '0');

// Numeric format codes that stand in the four-character field.
constexpr uint32_t kCodeA16B16G16R16 = 36;
constexpr uint32_t kCodeQ16W16V16U16 = 110;
constexpr uint32_t kCodeR16F = 111;
constexpr uint32_t kCodeG16R16F = 112;
constexpr uint32_t kCodeA16B16G16R16F = 113;
constexpr uint32_t kCodeR32F = 114;
constexpr uint32_t kCodeG32R32F = 115;
constexpr uint32_t kCodeA32B32G32R32F = 116;

struct PixelFormat
{
    uint32_t size, flags, fourCC, bitCount, r, g, b, a;
};
static_assert(sizeof(PixelFormat) == kPixelFormatBytes, "DDS pixel format layout");

struct Header
{
    uint32_t size, flags, height, width, pitchOrLinearSize, depth, mipMapCount;
    uint32_t reserved1[11];
    PixelFormat pixelFormat;
    uint32_t caps, caps2, caps3, caps4, reserved2;
};
static_assert(sizeof(Header) == kHeaderBytes, "DDS header layout");

struct Header10
{
    uint32_t format, dimension, miscFlag, arraySize, miscFlags2;
};
static_assert(sizeof(Header10) == kHeader10Bytes, "DX10 header layout");
}   // namespace DdsFormat
}   // namespace DirectX
