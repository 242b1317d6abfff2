#pragma once
// "GOSunLightBuffer": the 480-byte constant buffer through which every object drawn with the
// shared container "GOBuf" receives the world's light (register b3 of its vertex and pixel stages,
// behind the per-object buffers). The lit shaders read the direction and colours from it and the
// cascade scale, bias and ranges for shadowing; shaders/SunLightBuffer.hlsli is its HLSL twin.

#include <cstddef>

#include "platform/math/XMath.h"
#include "scene/LightAttributes.h"

class CascadeLightSource;
struct ID3D11Buffer;

struct alignas(16) SunLightConstants
{
    DirectX::XMFLOAT3 direction;                 // the way the light travels
    float padding0;
    DirectX::XMFLOAT3 lightColour;
    float padding1;
    DirectX::XMFLOAT3 ambientColour;
    float padding2;
    float splits[kMaxShadowCascades];            // cascade i's split; 0 past the cascade count
    CascadeRange cascades[kMaxShadowCascades];   // as CascadeLightSource::GetCascadeRanges writes them
    float cascadeCount;
    float padding3[3];
};
static_assert(sizeof(SunLightConstants) == 480, "GOSunLightBuffer is 480 bytes");
static_assert(offsetof(SunLightConstants, lightColour) == 16, "GOSunLightBuffer layout");
static_assert(offsetof(SunLightConstants, ambientColour) == 32, "GOSunLightBuffer layout");
static_assert(offsetof(SunLightConstants, splits) == 48, "GOSunLightBuffer layout");
static_assert(offsetof(SunLightConstants, cascades) == 80, "GOSunLightBuffer layout");
static_assert(offsetof(SunLightConstants, cascadeCount) == 464, "GOSunLightBuffer layout");

namespace SunLightBuffer
{
extern const wchar_t* const kName;

// Creates "GOSunLightBuffer" and appends it to the vertex and pixel lists of "GOBuf", once per
// device; later calls return the same buffer. Null (logged by the device layer) without a device.
ID3D11Buffer** Attach();
// Fills the record from the light (direction, cascade splits, ranges and count) and the colours.
void Fill(SunLightConstants& constants, const CascadeLightSource& light, const DirectX::XMFLOAT3& lightColour,
          const DirectX::XMFLOAT3& ambientColour);
// Maps "GOSunLightBuffer" with discard and writes the filled record; nothing when it is missing.
void Upload(const CascadeLightSource& light, const DirectX::XMFLOAT3& lightColour,
            const DirectX::XMFLOAT3& ambientColour);
}   // namespace SunLightBuffer
