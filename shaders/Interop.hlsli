#ifndef INTEROP_HLSLI
#define INTEROP_HLSLI
// Layouts shared by the engine and its shaders are written once, in headers under shaders/ that both
// the C++ compiler and the HLSL compilers read. Such a header includes this one and declares each
// constant buffer as
//
//     SHADER_CONSTANT_BUFFER(CppName, HlslName, slot)
//     {
//         float4x4 Field;
//         ...
//     };
//
// which is `struct alignas(16) CppName` in C++ and `cbuffer HlslName : register(b<slot>)` in HLSL.
// A structure held by a buffer (an array of records) is declared as SHADER_STRUCT(Name) { ... };
// with fields of whole float4s, so that both sides lay it out alike.
// Rules that keep both layouts alike:
// - Fields use the HLSL type names; in C++ they are our math types and exist only inside these
//   structs. Field names are global in HLSL, so they are unique across buffers (no bare "Color").
// - Padding is written out as fields of type float, float2 or float3, never as arrays: an HLSL array
//   in a constant buffer starts every element on a new 16-byte register.
// - A vector never straddles a 16-byte boundary (HLSL would move it to the next register).
// - Every buffer keeps its static_asserts (in an #ifdef __cplusplus block) and is a row of tests/graphics/ConstantBufferLayoutTests.cpp,
//   which compares it with the compiled shaders.
// - One buffer per header, named after the HLSL buffer, so that a shader takes only the registers
//   it reads.

#ifdef __cplusplus
#include <cstddef>
#include <cstdint>

#include "platform/math/XMath.h"

namespace ShaderInterop
{
// HLSL's type names for the fields of a shared buffer or of a structure it holds.
struct Types
{
    using float2 = DirectX::XMFLOAT2;
    using float3 = DirectX::XMFLOAT3;
    using float4 = DirectX::XMFLOAT4;
    using float4x4 = DirectX::XMFLOAT4X4;
    using int2 = DirectX::XMINT2;
    using int4 = DirectX::XMINT4;
    using uint = uint32_t;
    using uint4 = DirectX::XMUINT4;
};

// Base of every shared constant buffer: the field types, and the register.
template <uint32_t Slot> struct ConstantBuffer : Types
{
    // The constant-buffer register (b<kSlot>) the shaders read it from.
    static constexpr uint32_t kSlot = Slot;
};
}   // namespace ShaderInterop

#define SHADER_CONSTANT_BUFFER(CppName, HlslName, slot) struct alignas(16) CppName : ShaderInterop::ConstantBuffer<slot>
#define SHADER_STRUCT(Name) struct alignas(16) Name : ShaderInterop::Types
#else
#define SHADER_CONSTANT_BUFFER(CppName, HlslName, slot) cbuffer HlslName : register(b##slot)
#define SHADER_STRUCT(Name) struct Name
#endif

#endif
