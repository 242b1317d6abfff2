#pragma once
// The 1024-byte light-attribute block "LightAttributesScattering" that a cascaded light fills for
// the sky and the light-scattering passes, and the 48-byte per-cascade record of its ranges.
// Every byte not written by CascadeLightSource::FillLightAttributes is zero.

#include <cstddef>
#include <cstdint>

#include "platform/math/XMath.h"

// The block holds this many cascades at most.
constexpr uint32_t kMaxShadowCascades = 8;

// One cascade as the shaders read it: the orthographic scale (sx, sy, sz, 0) and bias
// (tx, ty, tz, 0) that take light-space points into the cascade's clip space, and its depth range
// (start distance, end distance, 0, 0) in view depth.
struct alignas(16) CascadeRange
{
    DirectX::XMFLOAT4 scale;
    DirectX::XMFLOAT4 bias;
    DirectX::XMFLOAT4 range;
};
static_assert(sizeof(CascadeRange) == 48, "a cascade's ranges are 48 bytes");

struct alignas(16) LightAttributes
{
    DirectX::XMFLOAT4X4 orientation;             // rows r, u, f, (0, 0, 0, 1)
    DirectX::XMFLOAT4 directionToLight;          // w = 0
    DirectX::XMFLOAT4 screenPosition;            // x/w, y/w, z/w, w; (x, y) at most 100 long
    DirectX::XMFLOAT4 colour;                    // light colour x intensity x 12.5
    DirectX::XMFLOAT4X4 shadowTextureMatrices[kMaxShadowCascades];   // already transposed
    CascadeRange cascades[kMaxShadowCascades];
    int32_t onScreen;                            // 1 when the light's screen position is inside the image
    int32_t padding[3];
};
static_assert(sizeof(LightAttributes) == 1024, "LightAttributesScattering is 1024 bytes");
static_assert(offsetof(LightAttributes, directionToLight) == 64, "LightAttributesScattering layout");
static_assert(offsetof(LightAttributes, screenPosition) == 80, "LightAttributesScattering layout");
static_assert(offsetof(LightAttributes, colour) == 96, "LightAttributesScattering layout");
static_assert(offsetof(LightAttributes, shadowTextureMatrices) == 112, "LightAttributesScattering layout");
static_assert(offsetof(LightAttributes, cascades) == 624, "LightAttributesScattering layout");
static_assert(offsetof(LightAttributes, cascades) + offsetof(CascadeRange, bias) == 640,
              "LightAttributesScattering layout");
static_assert(offsetof(LightAttributes, cascades) + offsetof(CascadeRange, range) == 656,
              "LightAttributesScattering layout");
static_assert(offsetof(LightAttributes, onScreen) == 1008, "LightAttributesScattering layout");
