#pragma once
// The simulated headset's compositor: paints a submitted frame into a mirror texture on the CPU.
// The left eye's viewport is scaled onto the mirror's left half and the right eye's onto its
// right half (nearest texel); colours are read as linear values, clamped to [0, 1], encoded for
// the mirror's format (sRGB formats get the sRGB curve) and written opaque. It only copies and
// maps textures and updates the mirror, so the pipeline state the game has bound stays as it was.

#include "platform/ovr/OVRTypes.h"

#include <d3d11.h>

class OVRMirrorCompositor
{
public:
    struct EyeImage
    {
        ID3D11Texture2D* texture = nullptr;         // null: that half stays black
        DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;   // the typed format the texels are read as
        ovrRecti viewport{};
    };

    // Reads and writes R8G8B8A8 and B8G8R8A8 (UNORM and UNORM_SRGB), R16G16B16A16_FLOAT and
    // R32G32B32A32_FLOAT. False, with the mirror unchanged, for another format, a multisampled
    // mirror or a texture that cannot be read.
    static bool Compose(ID3D11Texture2D* mirror, DXGI_FORMAT mirrorFormat, const EyeImage (&eyes)[ovrEye_Count]);
};
