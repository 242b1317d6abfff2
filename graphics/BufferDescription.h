#pragma once
// Buffer descriptions shared by the code that creates its constant buffers itself.

#include <d3d11.h>

// A constant buffer of the given size the CPU rewrites every frame (mapped with WRITE_DISCARD).
inline D3D11_BUFFER_DESC DynamicConstantBufferDesc(UINT bytes)
{
    D3D11_BUFFER_DESC desc{};
    desc.ByteWidth = bytes;
    desc.Usage = D3D11_USAGE_DYNAMIC;
    desc.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
    return desc;
}

// A constant buffer the CPU rewrites with UpdateSubresource (many times a frame, between draws).
inline D3D11_BUFFER_DESC UpdatedConstantBufferDesc(UINT bytes)
{
    D3D11_BUFFER_DESC desc{};
    desc.ByteWidth = bytes;
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
    return desc;
}
