#pragma once
// Texel sizes of the DXGI formats the texture readers, the capture and the DDS writer handle.

#include <cstdint>

#include <dxgiformat.h>

namespace DirectX
{
// Bits per texel (per texel of a block for compressed formats); 0 for formats we do not take.
inline uint32_t BitsPerPixel(DXGI_FORMAT format)
{
    const unsigned f = static_cast<unsigned>(format);
    if (f >= 1 && f <= 4)
        return 128;
    if (f >= 5 && f <= 8)
        return 96;
    if (f >= 9 && f <= 22)
        return 64;
    if ((f >= 23 && f <= 47) || f == 67 || (f >= 87 && f <= 93))
        return 32;
    if ((f >= 48 && f <= 59) || f == 85 || f == 86 || f == 115)
        return 16;
    if (f >= 60 && f <= 65)
        return 8;
    if ((f >= 70 && f <= 72) || (f >= 79 && f <= 81))
        return 4;   // BC1, BC4
    if ((f >= 73 && f <= 78) || (f >= 82 && f <= 84) || (f >= 94 && f <= 99))
        return 8;   // BC2, BC3, BC5, BC6H, BC7
    return 0;
}

// BC1 to BC7: stored in 4x4 blocks.
inline bool IsBlockCompressed(DXGI_FORMAT format)
{
    const unsigned f = static_cast<unsigned>(format);
    return (f >= 70 && f <= 84) || (f >= 94 && f <= 99);
}
}   // namespace DirectX
