#pragma once

#include <d3d11.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/RenderFlags.h"
#include "platform/math/XMath.h"

// Value records that describe a render pass before it is created. They hold no device
// objects; copies are deep. Filled from configuration blocks or directly in code.

// The source of one shader stage: "<Pathes.ShaderCompiled><Filename>.cso" when compiled,
// else "<Pathes.ShaderHLSL><Filename>.hlsl" compiled at load time.
struct ShaderFile
{
    bool IsCompiled = true;
    std::wstring Filename;
    std::string EntryPoint = "main";
    bool UseOptimization = true;
};

// The shader set of a pass. A stage whose bit is clear in ShaderMask is ignored.
struct ShaderInit
{
    ShaderType ShaderMask = ShaderType(0);
    ShaderFile VertexShader;
    ShaderFile HullShader;
    ShaderFile DomainShader;
    ShaderFile GeometryShader;
    ShaderFile PixelShader;
    ShaderFile ComputeShader;
    bool UseStreamOutput = false;
};

// One flag word per scheduler bucket; word k serves the bucket whose bit is 2^(k+1).
struct RenderCallFlags
{
    RenderFlag NormalRender = RenderFlag::NoFlags;
    RenderFlag PreCulling = RenderFlag::NoFlags;
    RenderFlag PostCulling = RenderFlag::NoFlags;
    RenderFlag PreRender = RenderFlag::NoFlags;
    RenderFlag PostRender = RenderFlag::NoFlags;
    RenderFlag ShadowMapRender = RenderFlag::NoFlags;
    RenderFlag TransparentRender = RenderFlag::NoFlags;
};

// The body lines of a "shadermacroset" block, unchanged and in file order.
struct ShaderMacroSet
{
    std::vector<std::string> Lines;
};

D3D11_RASTERIZER_DESC DefaultRasterizerDesc();
D3D11_DEPTH_STENCIL_DESC DefaultDepthStencilDesc();
D3D11_BLEND_DESC SetDefaultBlendDesc();
// Solid, no culling, every other member zero (depth clipping off).
D3D11_RASTERIZER_DESC NoCullingRasterizerDesc();
// Every member zero: no depth test, no depth writes, no stencil.
D3D11_DEPTH_STENCIL_DESC ZeroDepthStencilDesc();
RenderCallFlags ClearRenderCallFlags();

// The whole description of one render pass.
struct RenderPassInit
{
    std::wstring UniqueName;
    ::ShaderInit ShaderInit;
    D3D11_RASTERIZER_DESC RasterizerDesc = DefaultRasterizerDesc();
    D3D11_DEPTH_STENCIL_DESC DepthStencilDesc = DefaultDepthStencilDesc();
    D3D11_BLEND_DESC BlendDesc = SetDefaultBlendDesc();
    ::RenderPassBucket RenderPassBucket = ::RenderPassBucket::NoAutoRender;
    ::RenderCallFlags RenderCallFlags;
    // The pass takes ClearColor only when this is exactly 1.
    int32_t UseClearColor = 0;
    float ClearColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // Macro name to macro text; a name keeps the first text given for it.
    std::unordered_map<std::string, std::string> ShaderMacros;
    bool AutoAssign = false;

    // Adds a preprocessor definition unless the name is already there.
    void AddShaderMacro(const std::string& name, DirectX::XMFLOAT2 value);
    void AddShaderMacro(const std::string& name, float value);
    void AddShaderMacro(const std::string& name, int32_t value);
    void AddShaderMacro(const std::string& name, uint32_t value);
    void AddShaderMacro(const std::string& name, double value);
    void AddShaderMacro(const std::string& name, bool value);
    void AddShaderMacro(const std::string& name, const std::string& value);
    // Keeps a string literal from converting to bool.
    void AddShaderMacro(const std::string& name, const char* value);

private:
    void InsertMacro(const std::string& name, std::string text);
};
