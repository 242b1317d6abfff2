/*
 * Compares Direct3D 11 state descriptions so tests can check parsed states against defaults and
 * against each other. Depth-stencil and blend descriptions are compared member by member: both
 * depth-stencil faces go through SameFace, and the blend description checks its two flags and then
 * all eight render targets through the per-target operator. The rasterizer description is compared
 * as raw bytes.
 */
#pragma once
// Member-wise equality of the Direct3D descriptions (their padding bytes carry no meaning).

#include <d3d11.h>

#include <cstring>

// Shared by FrontFace and BackFace, which have the same four members.
inline bool SameFace(const D3D11_DEPTH_STENCILOP_DESC& a, const D3D11_DEPTH_STENCILOP_DESC& b)
{
    return a.StencilFailOp == b.StencilFailOp && a.StencilDepthFailOp == b.StencilDepthFailOp &&
           a.StencilPassOp == b.StencilPassOp && a.StencilFunc == b.StencilFunc;
}

inline bool operator==(const D3D11_DEPTH_STENCIL_DESC& a, const D3D11_DEPTH_STENCIL_DESC& b)
{
    return a.DepthEnable == b.DepthEnable && a.DepthWriteMask == b.DepthWriteMask && a.DepthFunc == b.DepthFunc &&
           a.StencilEnable == b.StencilEnable && a.StencilReadMask == b.StencilReadMask &&
           a.StencilWriteMask == b.StencilWriteMask && SameFace(a.FrontFace, b.FrontFace) &&
           SameFace(a.BackFace, b.BackFace);
}

// These two have no padding: every member is four bytes wide.
inline bool operator==(const D3D11_RASTERIZER_DESC& a, const D3D11_RASTERIZER_DESC& b)
{
    // memcmp is only sound when no padding byte exists; if the layout ever grew one, the build
    // stops here instead of comparing junk.
    static_assert(sizeof(D3D11_RASTERIZER_DESC) == 10 * 4, "no padding");
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

inline bool operator==(const D3D11_RENDER_TARGET_BLEND_DESC& a, const D3D11_RENDER_TARGET_BLEND_DESC& b)
{
    return a.BlendEnable == b.BlendEnable && a.SrcBlend == b.SrcBlend && a.DestBlend == b.DestBlend &&
           a.BlendOp == b.BlendOp && a.SrcBlendAlpha == b.SrcBlendAlpha && a.DestBlendAlpha == b.DestBlendAlpha &&
           a.BlendOpAlpha == b.BlendOpAlpha && a.RenderTargetWriteMask == b.RenderTargetWriteMask;
}

inline bool operator==(const D3D11_BLEND_DESC& a, const D3D11_BLEND_DESC& b)
{
    if (a.AlphaToCoverageEnable != b.AlphaToCoverageEnable || a.IndependentBlendEnable != b.IndependentBlendEnable)
        return false;
    // All eight entries of RenderTarget are compared, even when IndependentBlendEnable is false
    // and Direct3D would read only the first.
    for (int i = 0; i < 8; ++i)
    {
        // Written as !(==) because no operator!= is defined for a render-target blend description.
        if (!(a.RenderTarget[i] == b.RenderTarget[i]))
            return false;
    }
    return true;
}
