#pragma once
// The Direct3D 11 side of our head-mounted-display runtime layer: how a runtime texture exposes
// its D3D11 texture, and the creation of swap-texture sets and the mirror texture on the game's
// device.

#include "platform/ovr/OVRTypes.h"

#include <d3d11.h>

struct ovrD3D11TextureData
{
    ovrTextureHeader Header;
    ID3D11Texture2D* pTexture;           // owned by the runtime; AddRef to keep it longer
    ID3D11ShaderResourceView* pSRView;   // may be null
};

// Every ovrTexture of a D3D11 session is one of these.
union ovrD3D11Texture
{
    ovrTexture Texture;
    ovrD3D11TextureData D3D11;
};
static_assert(sizeof(ovrD3D11TextureData) <= sizeof(ovrTexture), "D3D11 data overlays the platform data");

// Misc flag of the creation calls: the textures are made with the typeless counterpart of the
// described format, so the application makes its views with the typed format it needs.
constexpr unsigned ovrSwapTextureSetD3D11_Typeless = 0x1;

// A set of textures of the description (mip levels, array size and sample count as described) on
// the device; on failure *outTextureSet is null and the result negative.
ovrResult ovr_CreateSwapTextureSetD3D11(ovrSession session, ID3D11Device* device, const D3D11_TEXTURE2D_DESC* desc,
                                        unsigned miscFlags, ovrSwapTextureSet** outTextureSet);
// The texture that shows the wearer's view on the desktop, of the described size and format; the
// runtime fills it at every ovr_SubmitFrame. On failure *outMirrorTexture is null.
ovrResult ovr_CreateMirrorTextureD3D11(ovrSession session, ID3D11Device* device, const D3D11_TEXTURE2D_DESC* desc,
                                       unsigned miscFlags, ovrTexture** outMirrorTexture);
