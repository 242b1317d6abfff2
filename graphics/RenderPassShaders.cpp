/*
 * Turns a render pass's shader description into Direct3D 11 shader objects and pipeline states.
 * CreateShaders releases what the pass held and checks the stage mask. It then walks the stages in
 * kStageOrder, getting each stage's bytecode either from a precompiled .cso file or by compiling
 * its .hlsl source, and hands the blob to CreateShaderObject. That method creates the stage's
 * shader and reads the blob's reflection: the vertex stage yields the input layout, the pixel
 * stage whether the shadow map is bound, and a stream-output geometry stage its output
 * declaration. CreateStates is separate; it reports success only through m_statesCreated, not its
 * return value.
 */
#include "graphics/RenderPass.h"

#include <d3d11shader.h>
#include <d3dcompiler.h>

#include <algorithm>

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/Debug.h"
#include "graphics/D3DClass.h"
#include "graphics/ShaderStageBits.h"

// A render pass's shaders (compiled files, or sources compiled at run time), the input layout
// and stream-output declaration read from their reflection, and its pipeline states.

using namespace ShaderStageBits;

namespace
{
// IID of ID3D11ShaderReflection for d3dcompiler_47, spelled out here so that no translation unit
// has to instantiate the header's GUIDs.
const GUID kShaderReflectionId = {0x8d536ca1, 0x0cca, 0x4956, {0xa8, 0x37, 0x78, 0x69, 0x63, 0x75, 0x55, 0x84}};

// Compile flags of a source shader with and without optimisation.
constexpr UINT kOptimizedFlags = D3DCOMPILE_OPTIMIZATION_LEVEL3 | D3DCOMPILE_ENABLE_STRICTNESS;
constexpr UINT kUnoptimizedFlags = D3DCOMPILE_SKIP_OPTIMIZATION | D3DCOMPILE_ENABLE_STRICTNESS;

// Shader-model prefix for the compile target: a single drawing-stage bit maps to its own prefix,
// and every other value, kComputeBit or a combined mask, falls to "cs"; CompileShader appends
// "_5_0", so kPixelBit compiles against "ps_5_0".
const char* StagePrefix(uint32_t stage)
{
    switch (stage)
    {
    case kVertexBit:
        return "vs";
    case kHullBit:
        return "hs";
    case kDomainBit:
        return "ds";
    case kGeometryBit:
        return "gs";
    case kPixelBit:
        return "ps";
    default:
        return "cs";
    }
}

// Format of one reflected parameter: component count from the mask compared as a number.
DXGI_FORMAT FormatOf(BYTE mask, D3D_REGISTER_COMPONENT_TYPE type)
{
    static const DXGI_FORMAT kFormats[4][3] = {
        {DXGI_FORMAT_R32_UINT, DXGI_FORMAT_R32_SINT, DXGI_FORMAT_R32_FLOAT},
        {DXGI_FORMAT_R32G32_UINT, DXGI_FORMAT_R32G32_SINT, DXGI_FORMAT_R32G32_FLOAT},
        {DXGI_FORMAT_R32G32B32_UINT, DXGI_FORMAT_R32G32B32_SINT, DXGI_FORMAT_R32G32B32_FLOAT},
        {DXGI_FORMAT_R32G32B32A32_UINT, DXGI_FORMAT_R32G32B32A32_SINT, DXGI_FORMAT_R32G32B32A32_FLOAT},
    };
    // Row is the component count read from the mask as a number, not by counting bits: 1 gives one
    // component, 2 or 3 two, 4 to 7 three, anything higher four; a float mask of 7 thus picks row
    // 2, column 2, R32G32B32_FLOAT.
    int row = mask == 1 ? 0 : mask <= 3 ? 1 : mask <= 7 ? 2 : 3;
    int column;
    switch (type)
    {
    case D3D_REGISTER_COMPONENT_UINT32:
        column = 0;
        break;
    case D3D_REGISTER_COMPONENT_SINT32:
        column = 1;
        break;
    default:
        column = 2;
        break;   // float, and the undefined "unknown" type read as float
    }
    return kFormats[row][column];
}

BYTE ComponentCount(BYTE mask)
{
    // Same thresholds as FormatOf's row, plus one: a full mask of 15 gives 4 components, a mask of
    // 3 gives 2.
    return mask == 1 ? 1 : mask <= 3 ? 2 : mask <= 7 ? 3 : 4;
}

// A zero depth-stencil description (the "no depth" of the configuration's zero helper) has
// invalid zero enums: same meaning, valid values (no test, no writes, stencil off).
D3D11_DEPTH_STENCIL_DESC Sanitized(D3D11_DEPTH_STENCIL_DESC desc)
{
    // Only zero fields are replaced; any value the caller set is kept. An all-zero description
    // comes out with depth test off, DepthFunc ALWAYS, and both stencil faces KEEP on every
    // outcome with StencilFunc ALWAYS; with DepthEnable set and DepthFunc zero it compares LESS.
    if (desc.DepthFunc == 0)
        desc.DepthFunc = desc.DepthEnable ? D3D11_COMPARISON_LESS : D3D11_COMPARISON_ALWAYS;
    for (D3D11_DEPTH_STENCILOP_DESC* face : {&desc.FrontFace, &desc.BackFace})
    {
        if (face->StencilFailOp == 0)
            face->StencilFailOp = D3D11_STENCIL_OP_KEEP;
        if (face->StencilDepthFailOp == 0)
            face->StencilDepthFailOp = D3D11_STENCIL_OP_KEEP;
        if (face->StencilPassOp == 0)
            face->StencilPassOp = D3D11_STENCIL_OP_KEEP;
        if (face->StencilFunc == 0)
            face->StencilFunc = D3D11_COMPARISON_ALWAYS;
    }
    return desc;
}

// Releases the interface if present and always nulls the pointer, so releasing an empty slot, or
// releasing twice, does nothing.
template <class T> void ReleaseShader(T*& shader)
{
    if (shader)
        shader->Release();
    shader = nullptr;
}
}   // namespace

// Drops every stage's shader and the flags derived from them; CreateShaders calls it first, so a
// pass never mixes stages of two descriptions. The input layout, stream-output declaration and
// pipeline states are not touched here.
void RenderPass::ReleaseShaders()
{
    ReleaseShader(m_vertexShader);
    ReleaseShader(m_hullShader);
    ReleaseShader(m_domainShader);
    ReleaseShader(m_geometryShader);
    ReleaseShader(m_pixelShader);
    m_readsShadowMap = false;
    ReleaseShader(m_computeShader);
    m_shadersCreated = false;
}

// Maps a single stage bit to its ShaderFile in the stored description; like StagePrefix, anything
// that is not a drawing-stage bit returns the compute file, so callers pass one bit at a time.
ShaderFile& RenderPass::StageFile(uint32_t stage)
{
    switch (stage)
    {
    case kVertexBit:
        return m_shaderDescription.VertexShader;
    case kHullBit:
        return m_shaderDescription.HullShader;
    case kDomainBit:
        return m_shaderDescription.DomainShader;
    case kGeometryBit:
        return m_shaderDescription.GeometryShader;
    case kPixelBit:
        return m_shaderDescription.PixelShader;
    default:
        return m_shaderDescription.ComputeShader;
    }
}

// Returns S_OK (0) only when every stage in the mask got a shader; otherwise E_INVALIDARG or the
// first non-S_OK result. Stages created before a failure stay in their members, but
// m_shadersCreated stays false.
int32_t RenderPass::CreateShaders(const ShaderInit& description)
{
    ReleaseShaders();
    m_shaderDescription = description;

    const uint32_t mask = uint32_t(m_shaderDescription.ShaderMask);
    // Mask rules: without compute, vertex is required and pixel may be left out only for a
    // stream-output pass; compute must stand alone. A zero mask therefore fails for lacking a
    // vertex shader, and compute plus pixel fails as a mix.
    if ((mask & kComputeBit) == 0)
    {
        if ((mask & kVertexBit) == 0)
        {
            Debug::LogError("Can't create render pass (no compute shader) without vertex shader", LogLevel::Warning);
            return E_INVALIDARG;
        }
        if ((mask & kPixelBit) == 0 && !m_shaderDescription.UseStreamOutput)
        {
            Debug::LogError("Can't create render pass (no compute shader, no streamout) without pixel shader", LogLevel::Warning);
            return E_INVALIDARG;
        }
    }
    else if ((mask & (kVertexBit | kHullBit | kDomainBit | kGeometryBit | kPixelBit)) != 0)
    {
        Debug::LogError("Should not create renderpass with compute shader combined with other shader.", LogLevel::Message);
        return E_INVALIDARG;
    }

    // Stages are built in kStageOrder and the loop stops at the first failure, so later stages are
    // not attempted. Any result other than exactly S_OK stops it, including the 1 returned by the
    // reflection helpers.
    for (uint32_t stage : kStageOrder)
    {
        if ((mask & stage) == 0)
            continue;
        const ShaderFile& file = StageFile(stage);
        ID3DBlob* blob = nullptr;
        HRESULT hr =
            file.IsCompiled ? LoadCompiledShader(stage, &blob) : CompileShader(stage, &blob, file.UseOptimization);
        if (hr != S_OK)
            return hr;
        hr = CreateShaderObject(stage, blob);
        if (hr != S_OK)
            return hr;
    }
    m_shadersCreated = true;
    return 0;
}

HRESULT RenderPass::LoadCompiledShader(uint32_t stage, ID3DBlob** blob)
{
    const ShaderFile& file = StageFile(stage);
    // The configured directory is joined by plain concatenation, so it must end in a separator;
    // with the empty default the file is looked up as Filename.cso relative to the working
    // directory.
    std::wstring path = Configuration::GetWString("Pathes.ShaderCompiled", L"") + file.Filename + L".cso";
    HRESULT hr = D3DReadFileToBlob(path.c_str(), blob);
    if (FAILED(hr))
    {
        Debug::LogError(L"Failed loading shader " + file.Filename, LogLevel::Warning);
        *blob = nullptr;
        return hr;
    }
    return S_OK;
}

HRESULT RenderPass::CompileShader(uint32_t stage, ID3DBlob** blob, bool useOptimization)
{
    const ShaderFile& file = StageFile(stage);
    std::wstring path = Configuration::GetWString("Pathes.ShaderHLSL", L"") + file.Filename + L".hlsl";

    // D3DCompileFromFile reads the macro list up to a null pair, hence one extra slot; the entries
    // point at the strings of m_shaderMacros, which must not change until compilation returns.
    std::vector<D3D_SHADER_MACRO> defines;
    defines.reserve(m_shaderMacros.size() + 1);
    for (const auto& macro : m_shaderMacros)
        defines.push_back({macro.first.c_str(), macro.second.c_str()});
    defines.push_back({nullptr, nullptr});

    const std::string target = std::string(StagePrefix(stage)) + "_5_0";
    ID3DBlob* code = nullptr;
    ID3DBlob* errors = nullptr;
    // D3D_COMPILE_STANDARD_FILE_INCLUDE resolves #include relative to the source file; the two
    // flag sets differ only in optimisation, both keep strictness.
    HRESULT hr =
        D3DCompileFromFile(path.c_str(), defines.data(), D3D_COMPILE_STANDARD_FILE_INCLUDE, file.EntryPoint.c_str(),
                           target.c_str(), useOptimization ? kOptimizedFlags : kUnoptimizedFlags, 0, &code, &errors);
    if (FAILED(hr))
    {
        std::wstring text;
        if (errors)
        {
            const char* begin = static_cast<const char*>(errors->GetBufferPointer());
            // The error blob holds narrow text; each byte is widened on its own so it can join the
            // wide log line.
            text.assign(begin, begin + errors->GetBufferSize());
        }
        Debug::LogError(L"Failed compiling shader " + path + L": " + text, LogLevel::Warning);
        if (errors)
            errors->Release();
        if (code)
            code->Release();
        *blob = nullptr;
        return hr;
    }
    if (errors)
        errors->Release();
    *blob = code;
    return S_OK;
}

// Takes ownership of blob: every return path releases it, so callers must not use or release it
// afterwards. Returns S_OK, a failing HRESULT from shader creation, or 1 when reflecting for the
// input layout or the stream-output declaration fails.
HRESULT RenderPass::CreateShaderObject(uint32_t stage, ID3DBlob* blob)
{
    D3DClass* d3d = Application::GetD3DClass();
    ID3D11Device1* device = d3d ? d3d->GetDevice() : nullptr;
    const ShaderFile& file = StageFile(stage);
    // Without a device no stage can be made; the blob is still released to keep the ownership
    // rule.
    if (!device)
    {
        Debug::LogError(L"Failed creating shader " + file.Filename, LogLevel::Warning);
        blob->Release();
        return E_FAIL;
    }
    const void* bytes = blob->GetBufferPointer();
    const SIZE_T size = blob->GetBufferSize();
    HRESULT hr = S_OK;
    switch (stage)
    {
    case kVertexBit:
        hr = device->CreateVertexShader(bytes, size, nullptr, &m_vertexShader);
        break;
    case kHullBit:
        hr = device->CreateHullShader(bytes, size, nullptr, &m_hullShader);
        break;
    case kDomainBit:
        hr = device->CreateDomainShader(bytes, size, nullptr, &m_domainShader);
        break;
    case kGeometryBit:
        // A stream-output geometry shader is not created here: it needs the declaration, which is
        // built from reflection below and passed to CreateGeometryShaderWithStreamOutput.
        if (!m_shaderDescription.UseStreamOutput)
            hr = device->CreateGeometryShader(bytes, size, nullptr, &m_geometryShader);
        break;
    case kPixelBit:
        hr = device->CreatePixelShader(bytes, size, nullptr, &m_pixelShader);
        break;
    default:
        hr = device->CreateComputeShader(bytes, size, nullptr, &m_computeShader);
        break;
    }
    if (FAILED(hr))
    {
        Debug::LogError(L"Failed creating shader " + file.Filename, LogLevel::Warning);
        blob->Release();
        return hr;
    }

    HRESULT result = S_OK;
    if (stage == kVertexBit)
    {
        Debug::SetD3DObjectName(m_vertexShader, file.Filename);
        // An explicit layout from m_inputElements is built against this blob and its outcome does
        // not change result; otherwise the layout is derived from the shader's input signature.
        if (m_explicitInputLayout)
            m_inputLayout = d3d->CreateInputLayout(m_inputElements, blob);
        else
            result = CreateInputLayoutFromReflection(blob);
    }
    else if (stage == kPixelBit)
    {
        m_readsShadowMap = DeclaresResource(blob, kShadowMapResourceName);
    }
    else if (stage == kGeometryBit && m_shaderDescription.UseStreamOutput)
    {
        std::vector<D3D11_SO_DECLARATION_ENTRY> built;
        // With an explicit declaration m_soDeclaration is used as already set; a reflected one
        // replaces it only when building succeeds, so a failed reflection leaves the previous
        // declaration in place and skips shader creation.
        if (!m_explicitStreamOutput)
        {
            result = BuildStreamOutputDeclaration(blob, built);
            if (result == 0)
                m_soDeclaration = built;
        }
        if (result == 0)
        {
            // With a pixel shader in the mask, stream 0 is also rasterized; without one nothing
            // reaches the rasterizer, e.g. a vertex and geometry pass that only writes buffers.
            const UINT rasterizedStream =
                (uint32_t(m_shaderDescription.ShaderMask) & kPixelBit) ? 0 : D3D11_SO_NO_RASTERIZED_STREAM;
            hr = device->CreateGeometryShaderWithStreamOutput(bytes, size, m_soDeclaration.data(),
                                                              UINT(m_soDeclaration.size()), nullptr, 0,
                                                              rasterizedStream, nullptr, &m_geometryShader);
            if (FAILED(hr))
            {
                Debug::LogError(L"Failed to create geometry shader with stream output " + file.Filename, LogLevel::Warning);
                result = hr;
            }
        }
    }
    // The blob is needed until here: the input layout and the stream-output shader are both built
    // from its bytes.
    blob->Release();
    return result;
}

// Answers by looking the name up among the bound resources in the blob's reflection; a failed
// lookup means false.
bool RenderPass::DeclaresResource(ID3DBlob* blob, const char* name)
{
    ID3D11ShaderReflection* reflection = nullptr;
    if (FAILED(D3DReflect(blob->GetBufferPointer(), blob->GetBufferSize(), kShaderReflectionId,
                          reinterpret_cast<void**>(&reflection))) ||
        !reflection)
    {
        // Unknown: assumed declared, which is the cautious answer for every caller.
        Debug::LogError(L"Failed to reflect the pixel shader of the render pass " + m_name, LogLevel::Warning);
        return true;
    }
    D3D11_SHADER_INPUT_BIND_DESC binding{};
    const bool declared = SUCCEEDED(reflection->GetResourceBindingDescByName(name, &binding));
    reflection->Release();
    return declared;
}

// Builds one per-vertex element per input parameter, all in slot 0, packed in signature order: the
// first at offset 0, each next appended. A shader taking float3, float3, float2 gets
// R32G32B32_FLOAT at 0, R32G32B32_FLOAT at 12 and R32G32_FLOAT at 24, matching the 32-byte
// SphereVertex.
int32_t RenderPass::CreateInputLayoutFromReflection(ID3DBlob* blob)
{
    ID3D11ShaderReflection* reflection = nullptr;
    if (FAILED(D3DReflect(blob->GetBufferPointer(), blob->GetBufferSize(), kShaderReflectionId,
                          reinterpret_cast<void**>(&reflection))) ||
        !reflection)
    {
        Debug::LogError("Failed to create vertex shader shader reflection.", LogLevel::Warning);
        // 1 rather than an HRESULT: it is not S_OK, so CreateShaderObject passes it on and
        // CreateShaders stops.
        return 1;
    }
    D3D11_SHADER_DESC shaderDesc{};
    reflection->GetDesc(&shaderDesc);
    std::vector<D3D11_INPUT_ELEMENT_DESC> elements;
    elements.reserve(shaderDesc.InputParameters);
    for (UINT i = 0; i < shaderDesc.InputParameters; ++i)
    {
        D3D11_SIGNATURE_PARAMETER_DESC parameter{};
        reflection->GetInputParameterDesc(i, &parameter);
        D3D11_INPUT_ELEMENT_DESC element{};
        element.SemanticName = parameter.SemanticName;
        element.SemanticIndex = parameter.SemanticIndex;
        element.Format = FormatOf(parameter.Mask, parameter.ComponentType);
        element.InputSlot = 0;
        element.AlignedByteOffset = i == 0 ? 0 : D3D11_APPEND_ALIGNED_ELEMENT;
        element.InputSlotClass = D3D11_INPUT_PER_VERTEX_DATA;
        element.InstanceDataStepRate = 0;
        elements.push_back(element);
    }
    // The semantic names point into the reflection object, which lives until the layout exists.
    m_inputLayout = Application::GetD3DClass()->CreateInputLayout(elements, blob);
    reflection->Release();
    return 0;
}

// Reads the geometry shader's output signature into one declaration entry per parameter, every one
// writing to buffer slot 0 from component 0. The semantic names are copied into m_soSemanticNames,
// which must outlive any declaration pointing into it; a later call clears them.
int32_t RenderPass::BuildStreamOutputDeclaration(ID3DBlob* blob, std::vector<D3D11_SO_DECLARATION_ENTRY>& entries)
{
    ID3D11ShaderReflection* reflection = nullptr;
    if (FAILED(D3DReflect(blob->GetBufferPointer(), blob->GetBufferSize(), kShaderReflectionId,
                          reinterpret_cast<void**>(&reflection))) ||
        !reflection)
    {
        Debug::LogError("Failed to create geometry shader reflection.", LogLevel::Warning);
        return 1;
    }
    D3D11_SHADER_DESC shaderDesc{};
    reflection->GetDesc(&shaderDesc);
    m_soSemanticNames.clear();
    entries.clear();
    for (UINT i = 0; i < shaderDesc.OutputParameters; ++i)
    {
        D3D11_SIGNATURE_PARAMETER_DESC parameter{};
        reflection->GetOutputParameterDesc(i, &parameter);
        // A null semantic name becomes an empty string so every entry has a string to point at.
        m_soSemanticNames.emplace_back(parameter.SemanticName ? parameter.SemanticName : "");
        D3D11_SO_DECLARATION_ENTRY entry{};
        entry.Stream = parameter.Stream;
        entry.SemanticIndex = parameter.SemanticIndex;
        entry.StartComponent = 0;
        // A float4 output with mask 15 writes 4 components, a float2 with mask 3 writes 2.
        entry.ComponentCount = ComponentCount(parameter.Mask);
        entry.OutputSlot = 0;
        entries.push_back(entry);
    }
    // Names are pointed at only once the list stops growing.
    for (size_t i = 0; i < entries.size(); ++i)
        entries[i].SemanticName = m_soSemanticNames[i].c_str();
    reflection->Release();
    return 0;
}

// Gets the four rasterizer variants, the depth-stencil state and the blend state from the device
// wrapper, stopping at the first missing one; it always returns 0.
int32_t RenderPass::CreateStates(const D3D11_RASTERIZER_DESC& rasterizer, const D3D11_DEPTH_STENCIL_DESC& depthStencil,
                                 const D3D11_BLEND_DESC& blend)
{
    // Each state is judged by its own result: an error logged elsewhere before must not stop the pass.
    m_statesCreated = false;
    D3DClass* d3d = Application::GetD3DClass();
    // The getters return slots, pointers to a state pointer; a state counts as made when both the
    // slot and what it holds are non-null.
    auto created = [](auto** slot) { return slot != nullptr && *slot != nullptr; };

    D3D11_RASTERIZER_DESC solid = rasterizer;
    solid.FillMode = D3D11_FILL_SOLID;
    D3D11_RASTERIZER_DESC wireframe = rasterizer;
    wireframe.FillMode = D3D11_FILL_WIREFRAME;
    m_solidState = d3d ? d3d->GetRasterizerState(solid) : nullptr;
    m_wireframeState = d3d ? d3d->GetRasterizerState(wireframe) : nullptr;
    // The mirror of a reflection render turns every triangle's winding round: the same faces are
    // culled when the front-face winding is turned round with it.
    solid.FrontCounterClockwise = !solid.FrontCounterClockwise;
    wireframe.FrontCounterClockwise = !wireframe.FrontCounterClockwise;
    // Mirrored variants differ only in FrontCounterClockwise, so a solid and a wireframe state
    // exist for both windings.
    m_mirroredSolidState = d3d ? d3d->GetRasterizerState(solid) : nullptr;
    m_mirroredWireframeState = d3d ? d3d->GetRasterizerState(wireframe) : nullptr;
    if (!created(m_solidState) || !created(m_wireframeState) || !created(m_mirroredSolidState) ||
        !created(m_mirroredWireframeState))
    {
        Debug::LogError("Could not create rasterizer state", LogLevel::Warning);
        return 0;
    }
    // d3d is used directly from here on: a null wrapper already returned at the rasterizer check,
    // since every rasterizer slot was then null.
    m_depthStencilState = d3d->GetDepthStencilState(Sanitized(depthStencil));
    if (!created(m_depthStencilState))
    {
        Debug::LogError("Could not create depth stencil state", LogLevel::Warning);
        return 0;
    }
    m_blendState = d3d->GetBlendState(blend);
    if (!created(m_blendState))
    {
        Debug::LogError("Could not create blend state", LogLevel::Warning);
        return 0;
    }
    m_statesCreated = true;
    return 0;
}
