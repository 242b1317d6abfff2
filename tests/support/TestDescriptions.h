#pragma once
// Pipeline-state descriptions the device and hashing tests build their cases from.
#include <d3d11.h>

#include "core/RenderPassInit.h"

// Solid fill, back faces culled, depth clipping on: the device's own default.
inline D3D11_RASTERIZER_DESC SolidBackCulledRasterizer()
{
    D3D11_RASTERIZER_DESC desc{};
    desc.FillMode = D3D11_FILL_SOLID;
    desc.CullMode = D3D11_CULL_BACK;
    desc.DepthClipEnable = TRUE;
    return desc;
}

// Two blend descriptions whose keys collide: target 0's DestBlend and target 1's SrcBlend share a
// shift in the key, so swapping their values keeps the XOR although the two blend differently.
inline void CollidingBlendPair(D3D11_BLEND_DESC& a, D3D11_BLEND_DESC& b)
{
    a = SetDefaultBlendDesc();
    a.IndependentBlendEnable = TRUE;
    for (D3D11_RENDER_TARGET_BLEND_DESC& target : a.RenderTarget)
        target.BlendEnable = TRUE;
    b = a;
    a.RenderTarget[0].DestBlend = D3D11_BLEND_ONE;
    a.RenderTarget[1].SrcBlend = D3D11_BLEND_SRC_ALPHA;
    b.RenderTarget[0].DestBlend = D3D11_BLEND_SRC_ALPHA;
    b.RenderTarget[1].SrcBlend = D3D11_BLEND_ONE;
}
