#pragma once

#include <cstddef>
#include <cstdint>

#include <windows.h>

#include "platform/texture/ScratchImage.h"

namespace DirectX
{
// Reads a Truevision TGA file (uncompressed or run-length encoded true-colour
// or grey-scale images) into one image: colour as R8G8B8A8_UNORM, grey as
// R8_UNORM, rows top to bottom. Every header field is checked against the
// data; a failure returns an error code and logs the reason at level 0.
HRESULT LoadFromTGAFile(const wchar_t* path, TexMetadata* metadata, ScratchImage& image);
// The same over bytes in memory.
HRESULT LoadFromTGAMemory(const void* data, size_t size, TexMetadata* metadata, ScratchImage& image);
}   // namespace DirectX
