#pragma once

#include <cstddef>
#include <cstdint>

#include <d2d1.h>
#include <d3d11_1.h>

// The 64-bit keys under which D3DClass shares GPU objects, and the matching
// equality tests. A key is the XOR of one FNV-1a term per description member,
// each shifted by the member's own amount, so distinct descriptions can share a
// key: the caches therefore keep the description and compare it on every hit.
// Members are taken as the key takes them: BOOLs as one byte 0/1, UINT8 as one
// byte, enums and integers as four bytes, floats as four bytes with -0.0 read
// as 0.0, pointers as their address.
class DescriptionHash
{
public:
    static constexpr uint64_t kFnvOffsetBasis = 14695981039346656037ull;
    static constexpr uint64_t kFnvPrime = 1099511628211ull;

    // Plain 64-bit FNV-1a over the bytes.
    static uint64_t Fnv1a(const void* data, size_t size);

    static uint64_t Hash(const D3D11_RASTERIZER_DESC& desc);
    static uint64_t Hash(const D3D11_RASTERIZER_DESC1& desc);
    static uint64_t Hash(const D3D11_DEPTH_STENCIL_DESC& desc);
    static uint64_t Hash(const D3D11_BLEND_DESC& desc);
    static uint64_t Hash(const D3D11_BLEND_DESC1& desc);
    static uint64_t Hash(const D3D11_SAMPLER_DESC& desc);
    static uint64_t Hash(const D3D11_BUFFER_DESC& desc);
    static uint64_t Hash(const D2D1_COLOR_F& color);

    // Description and the first ByteWidth bytes of the initial data.
    static uint64_t Hash(const D3D11_BUFFER_DESC& desc, const D3D11_SUBRESOURCE_DATA& data);
    // Hash of the initial data alone (bytes and the two pitches).
    static uint64_t HashInitialData(const void* bytes, size_t size, UINT pitch, UINT slicePitch);
    // Key of a buffer that is never shared: the counter value makes it distinct.
    static uint64_t HashUnique(const D3D11_BUFFER_DESC& desc, uint32_t counter);

    // Element bytes (the semantic-name pointers included) and the shader bytecode.
    static uint64_t HashInputLayout(const D3D11_INPUT_ELEMENT_DESC* elements, size_t count, const void* bytecode,
                                    size_t bytecodeSize);
    // View description and the address of the resource slot it views.
    static uint64_t HashDepthView(const D3D11_DEPTH_STENCIL_VIEW_DESC& desc, const void* resourceSlot);

    // Equal exactly when every member reads the same as the key reads it.
    static bool Equal(const D3D11_RASTERIZER_DESC& a, const D3D11_RASTERIZER_DESC& b);
    static bool Equal(const D3D11_RASTERIZER_DESC1& a, const D3D11_RASTERIZER_DESC1& b);
    static bool Equal(const D3D11_DEPTH_STENCIL_DESC& a, const D3D11_DEPTH_STENCIL_DESC& b);
    static bool Equal(const D3D11_BLEND_DESC& a, const D3D11_BLEND_DESC& b);
    static bool Equal(const D3D11_BLEND_DESC1& a, const D3D11_BLEND_DESC1& b);
    static bool Equal(const D3D11_SAMPLER_DESC& a, const D3D11_SAMPLER_DESC& b);
    static bool Equal(const D3D11_BUFFER_DESC& a, const D3D11_BUFFER_DESC& b);
    static bool Equal(const D3D11_DEPTH_STENCIL_VIEW_DESC& a, const D3D11_DEPTH_STENCIL_VIEW_DESC& b);
    static bool Equal(const D2D1_COLOR_F& a, const D2D1_COLOR_F& b);
};
