/*
 * Parses TGA bytes into a ScratchImage in three stages. First it checks the 18-byte header against
 * the buffer size. Then it decodes raw or run-length pixels in file order into a temporary linear
 * buffer. Last it copies the rows into the image, flipped as the descriptor's origin bits say. A
 * rejection before allocation leaves the image empty because of the opening Release; a failure
 * after Initialize2D goes through Fail, which releases the half-filled image. The file variant
 * reads the whole file and delegates.
 */
#include "platform/texture/TGATextureLoader.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/Debug.h"
#include "platform/texture/FileBytes.h"

namespace DirectX
{
namespace
{
constexpr size_t kTgaHeaderBytes = 18;
constexpr size_t kMaxDimension = 16384;   // the largest 2D texture of Direct3D 11

enum ImageType : uint8_t
{
    kTrueColour = 2,
    kGrey = 3,
    kTrueColourRle = 10,
    kGreyRle = 11,
};

struct TgaHeader
{
    uint8_t idLength;
    uint8_t colourMapType;
    uint8_t imageType;
    uint16_t colourMapLength;
    uint8_t colourMapEntryBits;
    uint16_t width;
    uint16_t height;
    uint8_t pixelBits;
    uint8_t descriptor;
};

uint16_t Read16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

HRESULT Reject(const char* reason)
{
    Debug::LogError(std::string("TGA file rejected: ") + reason, LogLevel::Message);
    return E_FAIL;
}

HRESULT Fail(ScratchImage& image, const char* reason)
{
    image.Release();
    return Reject(reason);
}

// Expands one stored pixel (B, G, R[, A] or 5-5-5-1 or grey) to the output format.
void ExpandPixel(const uint8_t* in, unsigned bytesPerPixel, bool grey, uint8_t* out)
{
    if (grey)
    {
        out[0] = in[0];
        return;
    }
    if (bytesPerPixel == 2)
    {
        const uint16_t v = Read16(in);
        // Five bits widen to eight by repeating the top bits below: 31 gives 248 | 7 = 255 and 16
        // gives 128 | 4 = 132. Alpha is bit 15, red bits 10 to 14, green 5 to 9, blue 0 to 4.
        auto five = [](unsigned x) { return static_cast<uint8_t>((x << 3) | (x >> 2)); };
        out[0] = five((v >> 10) & 0x1F);
        out[1] = five((v >> 5) & 0x1F);
        out[2] = five(v & 0x1F);
        out[3] = (v & 0x8000) ? 255 : 0;
        return;
    }
    // TGA stores blue, green, red; 24-bit pixels get opaque alpha.
    out[0] = in[2];
    out[1] = in[1];
    out[2] = in[0];
    out[3] = bytesPerPixel == 4 ? in[3] : 255;
}
}   // namespace

HRESULT LoadFromTGAMemory(const void* data, size_t size, TexMetadata* metadata, ScratchImage& image)
{
    image.Release();
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (!bytes || size < kTgaHeaderBytes)
        return Reject("shorter than its header");

    TgaHeader h{};
    h.idLength = bytes[0];
    h.colourMapType = bytes[1];
    h.imageType = bytes[2];
    // Fixed offsets: 5 map length, 7 entry bits, 12 and 14 width and height, 16 depth, 17
    // descriptor; bytes 3, 4 and 8 to 11 are not read.
    h.colourMapLength = Read16(bytes + 5);
    h.colourMapEntryBits = bytes[7];
    h.width = Read16(bytes + 12);
    h.height = Read16(bytes + 14);
    h.pixelBits = bytes[16];
    h.descriptor = bytes[17];

    const bool rle = h.imageType == kTrueColourRle || h.imageType == kGreyRle;
    const bool grey = h.imageType == kGrey || h.imageType == kGreyRle;
    if (h.imageType != kTrueColour && h.imageType != kGrey && !rle)
        return Reject("unsupported image type");
    if (h.colourMapType > 1)
        return Reject("unknown colour map type");
    if (h.width == 0 || h.height == 0)
        return Reject("zero width or height");
    if (h.width > kMaxDimension || h.height > kMaxDimension)
        return Reject("larger than a texture can be");
    // Grey must be 8 bits; colour may be 15 or 16 (both decoded as 5-5-5-1), 24 or 32.
    if (grey ? h.pixelBits != 8 : (h.pixelBits != 16 && h.pixelBits != 15 && h.pixelBits != 24 && h.pixelBits != 32))
        return Reject("unsupported pixel depth");
    if (h.descriptor & 0xC0)
        return Reject("interleaved rows");

    // The image id and an (unused) colour map lie between header and pixels.
    const size_t mapBytes = h.colourMapType ? size_t(h.colourMapLength) * ((h.colourMapEntryBits + 7u) / 8u) : 0;
    // Example: a 10-byte id and a 256-entry 24-bit map put the pixels at 18 + 10 + 768 = 796.
    size_t offset = kTgaHeaderBytes + h.idLength + mapBytes;
    if (offset > size)
        return Reject("image id or colour map reach past the end of the file");

    const unsigned inBytes = (h.pixelBits + 7u) / 8u;
    const DXGI_FORMAT format = grey ? DXGI_FORMAT_R8_UNORM : DXGI_FORMAT_R8G8B8A8_UNORM;
    const unsigned outBytes = grey ? 1u : 4u;
    const size_t pixelCount = size_t(h.width) * h.height;
    // Dividing rather than multiplying keeps the check from overflowing; run-length data is
    // checked packet by packet in the loop instead.
    if (!rle && (size - offset) / inBytes < pixelCount)
        return Reject("pixel data shorter than the header says");
    if (!image.Initialize2D(format, h.width, h.height))
        return Reject("out of memory");

    // Decode in file order into a linear buffer, then place rows by the origin bits.
    std::vector<uint8_t> linear(pixelCount * outBytes);
    size_t written = 0;
    while (written < pixelCount)
    {
        size_t run = 1;
        bool repeat = false;
        if (rle)
        {
            if (offset >= size)
                return Fail(image, "run-length data ends early");
            const uint8_t packet = bytes[offset++];
            // The low seven bits hold the count minus one and the top bit marks a repeat: 0x83
            // repeats the next pixel 4 times, and 0x03 is followed by 4 literal pixels.
            run = (packet & 0x7F) + 1u;
            repeat = (packet & 0x80) != 0;
            // A packet may cross rows but not the image end, so written never exceeds pixelCount.
            if (run > pixelCount - written)
                return Fail(image, "run-length packet runs past the image");
        }
        const size_t needed = repeat ? inBytes : run * inBytes;
        if (size - offset < needed)
            return Fail(image, "pixel data ends early");
        for (size_t i = 0; i < run; ++i)
        {
            ExpandPixel(bytes + offset + (repeat ? 0 : i * inBytes), inBytes, grey, &linear[(written + i) * outBytes]);
        }
        offset += needed;
        written += run;
    }

    // A 32-bit image whose alpha is zero everywhere carries no alpha.
    if (!grey && (h.pixelBits == 32 || h.pixelBits == 16) && (h.descriptor & 0x0F) == 0)
    {
        // This applies only when descriptor bits 0 to 3 declare no alpha bits; the first nonzero
        // alpha stops the scan and leaves every value as decoded.
        bool allZero = true;
        for (size_t i = 3; allZero && i < linear.size(); i += 4)
            allZero = linear[i] == 0;
        if (allZero)
            for (size_t i = 3; i < linear.size(); i += 4)
                linear[i] = 255;
    }

    const bool topDown = (h.descriptor & 0x20) != 0;
    const bool rightToLeft = (h.descriptor & 0x10) != 0;
    const size_t rowBytes = size_t(h.width) * outBytes;
    uint8_t* out = image.GetPixels();
    for (size_t y = 0; y < h.height; ++y)
    {
        // Rows run bottom up unless bit 5 is set: with height 4, output row 0 takes linear row 3.
        const uint8_t* source = &linear[(topDown ? y : h.height - 1 - y) * rowBytes];
        uint8_t* target = out + y * rowBytes;
        if (!rightToLeft)
        {
            std::memcpy(target, source, rowBytes);
            continue;
        }
        for (size_t x = 0; x < h.width; ++x)
            std::memcpy(target + x * outBytes, source + (h.width - 1 - x) * outBytes, outBytes);
    }

    if (metadata)
        *metadata = image.GetMetadata();
    return S_OK;
}

HRESULT LoadFromTGAFile(const wchar_t* path, TexMetadata* metadata, ScratchImage& image)
{
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(path, bytes))
    {
        image.Release();
        Debug::LogError(std::wstring(L"TGA file could not be read: ") + (path ? path : L""), LogLevel::Message);
        // Any read failure is reported as file not found, and the image is left released.
        return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    }
    return LoadFromTGAMemory(bytes.data(), bytes.size(), metadata, image);
}
}   // namespace DirectX
