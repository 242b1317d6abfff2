#pragma once
// Blend descriptions shared by passes that describe their states in code.

#include <d3d11.h>

#include "core/RenderPassInit.h"

// Source plus destination, colour and alpha (ONE + ONE) on the first target; the rest as the
// default description.
inline D3D11_BLEND_DESC AdditiveBlendDesc()
{
    D3D11_BLEND_DESC desc = SetDefaultBlendDesc();
    D3D11_RENDER_TARGET_BLEND_DESC& target = desc.RenderTarget[0];
    target.BlendEnable = TRUE;
    target.SrcBlend = D3D11_BLEND_ONE;
    target.DestBlend = D3D11_BLEND_ONE;
    target.BlendOp = D3D11_BLEND_OP_ADD;
    target.SrcBlendAlpha = D3D11_BLEND_ONE;
    target.DestBlendAlpha = D3D11_BLEND_ONE;
    target.BlendOpAlpha = D3D11_BLEND_OP_ADD;
    return desc;
}
