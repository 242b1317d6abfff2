#pragma once

#include <cstddef>

#include "platform/math/XMath.h"

// "GOSunLightBuffer": the sun's constants, behind the per-object buffers of "GOBuf" (register b3 of
// the vertex and pixel stages). Every byte not written is 0.
struct alignas(16) SunLightBuffer
{
    static constexpr int kMaxCascades = 8;

    DirectX::XMFLOAT3 direction;   // the way the light travels
    float padding0;
    DirectX::XMFLOAT3 lightColour;
    float padding1;
    DirectX::XMFLOAT3 ambientColour;
    float padding2;
    float cascadeSplits[kMaxCascades];
    // Per cascade: scale (sx, sy, sz, 0), bias (tx, ty, tz, 0), (start, end, 0, 0).
    DirectX::XMFLOAT4 cascadeRanges[kMaxCascades * 3];
    float cascadeCount;
    float padding3[3];
};
static_assert(sizeof(SunLightBuffer) == 480, "GOSunLightBuffer is 480 bytes");
static_assert(offsetof(SunLightBuffer, lightColour) == 16, "GOSunLightBuffer layout");
static_assert(offsetof(SunLightBuffer, ambientColour) == 32, "GOSunLightBuffer layout");
static_assert(offsetof(SunLightBuffer, cascadeSplits) == 48, "GOSunLightBuffer layout");
static_assert(offsetof(SunLightBuffer, cascadeRanges) == 80, "GOSunLightBuffer layout");
static_assert(offsetof(SunLightBuffer, cascadeCount) == 464, "GOSunLightBuffer layout");
