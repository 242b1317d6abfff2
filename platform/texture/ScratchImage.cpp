/*
 * Holds one zeroed 2D image whose pixel buffer is described twice, by the metadata and by an Image
 * view into it. Initialize2D sets both, Release clears both, and GetImage hands out the view only
 * while pixels exist.
 */
#include "platform/texture/ScratchImage.h"

namespace DirectX
{
size_t ScratchImage::BytesPerPixel(DXGI_FORMAT format)
{
    switch (format)
    {
    case DXGI_FORMAT_R8_UNORM:
        return 1;
    case DXGI_FORMAT_R8G8_UNORM:
        return 2;
    case DXGI_FORMAT_R8G8B8A8_UNORM:
    case DXGI_FORMAT_B8G8R8A8_UNORM:
        return 4;
    default:
        return 0;
    }
}

bool ScratchImage::Initialize2D(DXGI_FORMAT format, size_t width, size_t height)
{
    Release();
    const size_t bytes = BytesPerPixel(format);
    if (width == 0 || height == 0 || bytes == 0)
        return false;
    // Rows are tightly packed, so a 3 by 2 R8G8B8A8 image takes 3 * 2 * 4 = 24 bytes.
    m_pixels.assign(width * height * bytes, 0);
    m_metadata.width = width;
    m_metadata.height = height;
    m_metadata.format = format;
    m_image.width = width;
    m_image.height = height;
    m_image.format = format;
    m_image.rowPitch = width * bytes;
    m_image.slicePitch = width * height * bytes;
    // The view points into the vector, so it is valid only until the next Initialize2D or Release
    // reallocates or frees it.
    m_image.pixels = m_pixels.data();
    return true;
}

void ScratchImage::Release()
{
    m_pixels.clear();
    m_pixels.shrink_to_fit();
    m_metadata = TexMetadata();
    m_image = Image();
}

const Image* ScratchImage::GetImage(size_t mip, size_t item, size_t slice) const
{
    if (mip != 0 || item != 0 || slice != 0 || m_pixels.empty())
        return nullptr;
    return &m_image;
}
}   // namespace DirectX
