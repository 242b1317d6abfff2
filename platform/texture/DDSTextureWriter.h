#pragma once

#include <cstdint>
#include <vector>

#include <windows.h>

#include "platform/texture/TextureCapture.h"

namespace DirectX
{
enum DDS_FLAGS : unsigned long
{
    DDS_FLAGS_NONE = 0,
    // Always write the extended (DX10) header, even for formats the classic header can name.
    DDS_FLAGS_FORCE_DX10_EXT = 0x10000,
};

// Writes the texture as a DDS file image: the classic header for the formats it can name (and
// textures that are not arrays), else the extended header. E_INVALIDARG for an empty capture.
HRESULT SaveToDDSMemory(const CapturedTexture& texture, DDS_FLAGS flags, std::vector<uint8_t>& bytes);
// The same into a file; a file that could not be written completely is removed.
HRESULT SaveToDDSFile(const CapturedTexture& texture, DDS_FLAGS flags, const wchar_t* path);
}   // namespace DirectX
