/*
 * Paints the mirror on the CPU. Each eye's texture is read back and converted to linear float
 * colours. It is resampled into its half of a picture held in the mirror's own byte layout, and
 * that picture is uploaded with one UpdateSubresource. ReadTexel and WriteTexel are the only
 * places that know byte layouts; everything between them works in Colour values. The picture
 * starts opaque black, so a missing or unreadable eye leaves its half black.
 */
#include "platform/ovr/OVRMirrorCompositor.h"
#include "platform/math/XMath.h"
#include "platform/texture/TextureCapture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
struct Colour
{
    float r, g, b, a;
};

float SrgbToLinear(float value)
{
    // Standard sRGB decode. Example: a stored 0.5 gives ((0.5 + 0.055) / 1.055)^2.4 ≈ 0.214.
    return value <= 0.04045f ? value / 12.92f : std::pow((value + 0.055f) / 1.055f, 2.4f);
}

float LinearToSrgb(float value)
{
    // Inverse of SrgbToLinear; used only when writing an sRGB mirror.
    return value <= 0.0031308f ? value * 12.92f : 1.055f * std::pow(value, 1.0f / 2.4f) - 0.055f;
}

float Clamp01(float value)
{
    // NaN becomes 0.
    return value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
}

uint8_t ToByte(float value)
{
    // Rounds to the nearest byte. Example: 0.5 gives lround(127.5) = 128.
    return static_cast<uint8_t>(std::lround(Clamp01(value) * 255.0f));
}

bool IsSupported(DXGI_FORMAT format)
{
    switch (format)
    {
    case DXGI_FORMAT_R8G8B8A8_UNORM:
    case DXGI_FORMAT_R8G8B8A8_UNORM_SRGB:
    case DXGI_FORMAT_B8G8R8A8_UNORM:
    case DXGI_FORMAT_B8G8R8A8_UNORM_SRGB:
    case DXGI_FORMAT_R16G16B16A16_FLOAT:
    case DXGI_FORMAT_R32G32B32A32_FLOAT:
        return true;
    default:
        return false;
    }
}

// Every 8-bit format accepted by IsSupported takes the default of four bytes.
UINT BytesPerTexel(DXGI_FORMAT format)
{
    switch (format)
    {
    case DXGI_FORMAT_R16G16B16A16_FLOAT:
        return 8;
    case DXGI_FORMAT_R32G32B32A32_FLOAT:
        return 16;
    default:
        return 4;
    }
}

// Float formats are returned as stored, without clamping. 8-bit formats are scaled to [0, 1] and
// swizzled so r always holds red. They are sRGB-decoded on the colour channels only, so alpha
// stays linear.
Colour ReadTexel(const uint8_t* texel, DXGI_FORMAT format)
{
    switch (format)
    {
    case DXGI_FORMAT_R16G16B16A16_FLOAT:
    {
        uint16_t halves[4];
        std::memcpy(halves, texel, sizeof(halves));
        return {DirectX::PackedVector::XMConvertHalfToFloat(halves[0]),
                DirectX::PackedVector::XMConvertHalfToFloat(halves[1]),
                DirectX::PackedVector::XMConvertHalfToFloat(halves[2]),
                DirectX::PackedVector::XMConvertHalfToFloat(halves[3])};
    }
    case DXGI_FORMAT_R32G32B32A32_FLOAT:
    {
        Colour colour;
        std::memcpy(&colour, texel, sizeof(colour));
        return colour;
    }
    default:
        break;
    }
    const bool bgra = format == DXGI_FORMAT_B8G8R8A8_UNORM || format == DXGI_FORMAT_B8G8R8A8_UNORM_SRGB;
    const bool srgb = format == DXGI_FORMAT_R8G8B8A8_UNORM_SRGB || format == DXGI_FORMAT_B8G8R8A8_UNORM_SRGB;
    // texel points at four bytes in memory order, so for BGRA the blue byte is texel[0] and red is
    // texel[2].
    Colour colour{texel[bgra ? 2 : 0] / 255.0f, texel[1] / 255.0f, texel[bgra ? 0 : 2] / 255.0f, texel[3] / 255.0f};
    if (srgb)
    {
        colour.r = SrgbToLinear(colour.r);
        colour.g = SrgbToLinear(colour.g);
        colour.b = SrgbToLinear(colour.b);
    }
    return colour;
}

void WriteTexel(uint8_t* texel, DXGI_FORMAT format, Colour colour)
{
    // Clamping comes before encoding, so float values above 1 saturate, and alpha is always
    // written fully opaque.
    colour = {Clamp01(colour.r), Clamp01(colour.g), Clamp01(colour.b), 1.0f};
    switch (format)
    {
    case DXGI_FORMAT_R16G16B16A16_FLOAT:
    {
        const uint16_t halves[4] = {DirectX::PackedVector::XMConvertFloatToHalf(colour.r),
                                    DirectX::PackedVector::XMConvertFloatToHalf(colour.g),
                                    DirectX::PackedVector::XMConvertFloatToHalf(colour.b),
                                    DirectX::PackedVector::XMConvertFloatToHalf(colour.a)};
        std::memcpy(texel, halves, sizeof(halves));
        return;
    }
    case DXGI_FORMAT_R32G32B32A32_FLOAT:
        std::memcpy(texel, &colour, sizeof(colour));
        return;
    default:
        break;
    }
    const bool bgra = format == DXGI_FORMAT_B8G8R8A8_UNORM || format == DXGI_FORMAT_B8G8R8A8_UNORM_SRGB;
    if (format == DXGI_FORMAT_R8G8B8A8_UNORM_SRGB || format == DXGI_FORMAT_B8G8R8A8_UNORM_SRGB)
        colour = {LinearToSrgb(colour.r), LinearToSrgb(colour.g), LinearToSrgb(colour.b), 1.0f};
    texel[bgra ? 2 : 0] = ToByte(colour.r);
    texel[1] = ToByte(colour.g);
    texel[bgra ? 0 : 2] = ToByte(colour.b);
    texel[3] = 255;
}

// Texels of mip 0, slice 0, as linear colours row by row; empty when the texture cannot be read.
std::vector<Colour> ReadTexture(ID3D11Device* device, ID3D11DeviceContext* context, ID3D11Texture2D* texture,
                                DXGI_FORMAT format, UINT& width, UINT& height)
{
    std::vector<Colour> texels;
    DirectX::CapturedTexture captured;
    // Any capture failure yields an empty vector, which Compose treats as an unreadable eye.
    if (FAILED(DirectX::CaptureTexture(device, context, texture, captured)) || captured.subresources.empty())
        return texels;
    const DirectX::CapturedTexture::Subresource& top = captured.subresources.front();
    width = top.width;
    height = top.height;
    const UINT texelBytes = BytesPerTexel(format);
    texels.reserve(size_t(width) * height);
    for (UINT y = 0; y < height; ++y)
    {
        // Rows are stepped by the captured row pitch, which may exceed width times texel size;
        // texels within a row are packed.
        const uint8_t* row = captured.Pixels(0) + size_t(y) * top.rowPitch;
        for (UINT x = 0; x < width; ++x)
            texels.push_back(ReadTexel(row + size_t(x) * texelBytes, format));
    }
    return texels;
}
}   // namespace

bool OVRMirrorCompositor::Compose(ID3D11Texture2D* mirror, DXGI_FORMAT mirrorFormat,
                                  const EyeImage (&eyes)[ovrEye_Count])
{
    // All format and size checks come before anything is read or written, so these early returns
    // leave the mirror untouched.
    if (!mirror || !IsSupported(mirrorFormat))
        return false;
    D3D11_TEXTURE2D_DESC mirrorDesc{};
    mirror->GetDesc(&mirrorDesc);
    // The CPU picture holds one sample per pixel, so a multisampled mirror is refused.
    if (mirrorDesc.SampleDesc.Count != 1 || mirrorDesc.Width == 0 || mirrorDesc.Height == 0)
        return false;
    for (const EyeImage& eye : eyes)
        if (eye.texture && !IsSupported(eye.format))
            return false;

    ID3D11Device* device = nullptr;
    // GetDevice and GetImmediateContext each add a reference; both are released at the end.
    mirror->GetDevice(&device);
    ID3D11DeviceContext* context = nullptr;
    device->GetImmediateContext(&context);

    const UINT texelBytes = BytesPerTexel(mirrorFormat);
    // The upload source is packed, so its pitch is exactly width times texel size.
    const UINT rowPitch = mirrorDesc.Width * texelBytes;
    // Zero bytes alone would leave alpha at 0 in every format, hence the explicit fill that
    // follows.
    std::vector<uint8_t> picture(size_t(rowPitch) * mirrorDesc.Height, 0);
    // Black and opaque where no eye image lands.
    for (size_t i = 0; i < size_t(mirrorDesc.Width) * mirrorDesc.Height; ++i)
        WriteTexel(picture.data() + i * texelBytes, mirrorFormat, Colour{0.0f, 0.0f, 0.0f, 1.0f});

    bool complete = true;
    // The left eye takes columns [0, W/2) and the right eye [W/2, W). Example: for a width of
    // 1001, the halves are 500 and 501 columns wide.
    const UINT halves[ovrEye_Count][2] = {{0, mirrorDesc.Width / 2}, {mirrorDesc.Width / 2, mirrorDesc.Width}};
    for (int e = 0; e < ovrEye_Count; ++e)
    {
        const EyeImage& eye = eyes[e];
        if (!eye.texture)
            continue;
        UINT width = 0, height = 0;
        const std::vector<Colour> texels = ReadTexture(device, context, eye.texture, eye.format, width, height);
        if (texels.empty())
        {
            // An unreadable eye leaves its half black and makes the result false; the other eye is
            // still drawn and the mirror still updated.
            complete = false;
            continue;
        }
        // The viewport, kept inside the texture; an empty one stands for the whole texture.
        const int left = std::clamp(eye.viewport.Pos.x, 0, int(width) - 1);
        const int top = std::clamp(eye.viewport.Pos.y, 0, int(height) - 1);
        // Example: a 1000-wide texture with viewport x 1200 and width 300 gives left 999 and
        // viewWidth clamp(300, 1, 1) = 1. A width of 0 takes all 1000 - left columns from left
        // onward.
        const int viewWidth =
            eye.viewport.Size.w > 0 ? std::clamp(eye.viewport.Size.w, 1, int(width) - left) : int(width) - left;
        const int viewHeight =
            eye.viewport.Size.h > 0 ? std::clamp(eye.viewport.Size.h, 1, int(height) - top) : int(height) - top;
        const UINT halfStart = halves[e][0];
        const UINT halfWidth = halves[e][1] - halves[e][0];
        // Happens for the left eye when the mirror is one pixel wide (1 / 2 = 0), which would
        // otherwise divide by zero below.
        if (halfWidth == 0)
            continue;
        // The mapping is done in double. Example: viewHeight 1000 on a 500-row mirror maps row 0
        // to 0.5 * 1000 / 500 = 1 and row 499 to 999. The min keeps the index inside the viewport.
        for (UINT y = 0; y < mirrorDesc.Height; ++y)
        {
            // Nearest texel to the centre of the mirror pixel.
            const int sourceY = top + std::min(viewHeight - 1, int((y + 0.5) * viewHeight / mirrorDesc.Height));
            for (UINT x = 0; x < halfWidth; ++x)
            {
                const int sourceX = left + std::min(viewWidth - 1, int((x + 0.5) * viewWidth / halfWidth));
                WriteTexel(picture.data() + size_t(y) * rowPitch + size_t(halfStart + x) * texelBytes, mirrorFormat,
                           texels[size_t(sourceY) * width + sourceX]);
            }
        }
    }

    // Replaces all of subresource 0 with the CPU picture.
    context->UpdateSubresource(mirror, 0, nullptr, picture.data(), rowPitch, 0);
    context->Release();
    device->Release();
    // True only when every eye that had a texture was read.
    return complete;
}
