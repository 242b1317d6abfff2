/*
 * Supplies the Direct3D 11 state descriptions that a RenderPassInit starts from, and turns typed
 * values into the preprocessor text kept in ShaderMacros. Each description builder zeroes the
 * whole struct before setting members, so two descriptions with the same settings are
 * byte-identical. The AddShaderMacro overloads only format their value and all pass the result to
 * InsertMacro, which decides whether it is stored.
 */
#include "core/RenderPassInit.h"

#include <cstdio>
#include <cstring>

namespace
{
// Macro text of a float in the C "%f" form (six decimals).
std::string FormatFixed(double value)
{
    // 512 bytes hold the longest "%f" text of any finite double (about 317 characters for the
    // largest negative value), so snprintf never cuts the number short.
    char buffer[512];
    std::snprintf(buffer, sizeof(buffer), "%f", value);
    return buffer;
}
}   // namespace

D3D11_RASTERIZER_DESC DefaultRasterizerDesc()
{
    D3D11_RASTERIZER_DESC desc;
    std::memset(&desc, 0, sizeof(desc));   // padding too: descriptions are hashed and compared whole
    desc.FillMode = D3D11_FILL_SOLID;
    desc.CullMode = D3D11_CULL_BACK;
    desc.FrontCounterClockwise = FALSE;
    desc.DepthBias = 0;
    desc.DepthBiasClamp = 0.0f;
    desc.SlopeScaledDepthBias = 0.0f;
    desc.DepthClipEnable = TRUE;
    desc.ScissorEnable = FALSE;
    desc.MultisampleEnable = FALSE;
    desc.AntialiasedLineEnable = FALSE;
    return desc;
}

D3D11_DEPTH_STENCIL_DESC DefaultDepthStencilDesc()
{
    D3D11_DEPTH_STENCIL_DESC desc;
    std::memset(&desc, 0, sizeof(desc));
    desc.DepthEnable = TRUE;
    desc.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ALL;
    desc.DepthFunc = D3D11_COMPARISON_LESS;
    desc.StencilEnable = FALSE;
    desc.StencilReadMask = D3D11_DEFAULT_STENCIL_READ_MASK;
    desc.StencilWriteMask = D3D11_DEFAULT_STENCIL_WRITE_MASK;
    // The aggregate order is StencilFailOp, StencilDepthFailOp, StencilPassOp, StencilFunc: every
    // stencil outcome keeps the buffer and the test always passes.
    const D3D11_DEPTH_STENCILOP_DESC face = {D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP,
                                             D3D11_COMPARISON_ALWAYS};
    desc.FrontFace = face;
    desc.BackFace = face;
    return desc;
}

D3D11_BLEND_DESC SetDefaultBlendDesc()
{
    D3D11_BLEND_DESC desc;
    std::memset(&desc, 0, sizeof(desc));
    desc.AlphaToCoverageEnable = FALSE;
    desc.IndependentBlendEnable = FALSE;
    // Every render-target entry gets the same opaque settings (source times one plus destination
    // times zero), so the struct compares equal whichever entries a consumer reads.
    for (D3D11_RENDER_TARGET_BLEND_DESC& target : desc.RenderTarget)
    {
        target.BlendEnable = FALSE;
        target.SrcBlend = D3D11_BLEND_ONE;
        target.DestBlend = D3D11_BLEND_ZERO;
        target.BlendOp = D3D11_BLEND_OP_ADD;
        target.SrcBlendAlpha = D3D11_BLEND_ONE;
        target.DestBlendAlpha = D3D11_BLEND_ZERO;
        target.BlendOpAlpha = D3D11_BLEND_OP_ADD;
        target.RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_ALL;
    }
    return desc;
}

D3D11_RASTERIZER_DESC NoCullingRasterizerDesc()
{
    D3D11_RASTERIZER_DESC desc;
    std::memset(&desc, 0, sizeof(desc));
    desc.FillMode = D3D11_FILL_SOLID;
    desc.CullMode = D3D11_CULL_NONE;
    return desc;
}

D3D11_DEPTH_STENCIL_DESC ZeroDepthStencilDesc()
{
    D3D11_DEPTH_STENCIL_DESC desc;
    std::memset(&desc, 0, sizeof(desc));
    return desc;
}

RenderCallFlags ClearRenderCallFlags()
{
    // Value-initialisation applies the member initialisers, so every word is NoFlags.
    return RenderCallFlags();
}

void RenderPassInit::InsertMacro(const std::string& name, std::string text)
{
    // emplace leaves an existing entry alone: the first text of a name wins.
    ShaderMacros.emplace(name, std::move(text));
}

void RenderPassInit::AddShaderMacro(const std::string& name, DirectX::XMFLOAT2 value)
{
    // For {0.5, 2} the text is "float2(0.500000f, 2.000000f)".
    InsertMacro(name, "float2(" + FormatFixed(value.x) + "f, " + FormatFixed(value.y) + "f)");
}

void RenderPassInit::AddShaderMacro(const std::string& name, float value)
{
    // For 1.5f the text is "1.500000f".
    InsertMacro(name, FormatFixed(value) + "f");
}

void RenderPassInit::AddShaderMacro(const std::string& name, int32_t value)
{
    // Plain decimal text, e.g. -3 gives "-3".
    InsertMacro(name, std::to_string(value));
}

void RenderPassInit::AddShaderMacro(const std::string& name, uint32_t value)
{
    InsertMacro(name, std::to_string(value));
}

void RenderPassInit::AddShaderMacro(const std::string& name, double value)
{
    // Unlike the float overload no "f" suffix is added: 1.5 gives "1.500000".
    InsertMacro(name, FormatFixed(value));
}

void RenderPassInit::AddShaderMacro(const std::string& name, bool value)
{
    InsertMacro(name, value ? "1" : "0");
}

void RenderPassInit::AddShaderMacro(const std::string& name, const std::string& value)
{
    InsertMacro(name, value);
}

void RenderPassInit::AddShaderMacro(const std::string& name, const char* value)
{
    // A null pointer stores empty text, which still claims the name, so later texts for it are
    // ignored.
    InsertMacro(name, value ? std::string(value) : std::string());
}
