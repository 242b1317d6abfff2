#pragma once
// The shader-stage bits of a render pass's shader mask, and the order in which stages are made.
#include <cstdint>

namespace ShaderStageBits
{
constexpr uint32_t kVertexBit = 1;
constexpr uint32_t kHullBit = 2;
constexpr uint32_t kDomainBit = 4;
constexpr uint32_t kGeometryBit = 8;
constexpr uint32_t kPixelBit = 16;
constexpr uint32_t kComputeBit = 32;
// Every stage that draws (all but compute).
constexpr uint32_t kDrawingStages = kVertexBit | kHullBit | kDomainBit | kGeometryBit | kPixelBit;
constexpr uint32_t kVertexAndPixel = kVertexBit | kPixelBit;
constexpr uint32_t kStageOrder[] = {kVertexBit, kHullBit, kDomainBit, kGeometryBit, kPixelBit, kComputeBit};
}   // namespace ShaderStageBits
