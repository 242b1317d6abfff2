#pragma once
// "GOSunLightBuffer": the 480-byte constant buffer through which every object drawn with the shared
// container "GOBuf" receives the world's light (register b3 of its vertex and pixel stages, behind
// the per-object buffers). Its layout, SunLightConstants, is shared with the shaders in
// shaders/GOSunLightBuffer.hlsli.

#include "platform/math/XMath.h"
#include "shaders/GOSunLightBuffer.hlsli"

class CascadeLightSource;
struct ID3D11Buffer;

namespace SunLightBuffer
{
extern const wchar_t* const kName;

// Creates "GOSunLightBuffer" and appends it to the vertex and pixel lists of "GOBuf", once per
// device; later calls return the same buffer. Null (logged by the device layer) without a device.
ID3D11Buffer** Attach();
// Fills the record from the light (direction, cascade splits, ranges and count, at most eight
// cascades) and the colours; every other byte is 0.
void Fill(SunLightConstants& constants, const CascadeLightSource& light, const DirectX::XMFLOAT3& lightColour,
          const DirectX::XMFLOAT3& ambientColour);
// Cascade i's split as the record holds it (component i % 4 of element i / 4); 0 past the eighth.
float Split(const SunLightConstants& constants, size_t index);
// Maps "GOSunLightBuffer" with discard and writes the filled record; nothing when it is missing.
void Upload(const CascadeLightSource& light, const DirectX::XMFLOAT3& lightColour,
            const DirectX::XMFLOAT3& ambientColour);
}   // namespace SunLightBuffer
