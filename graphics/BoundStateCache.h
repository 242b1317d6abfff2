#pragma once

#include <array>
#include <vector>

#include <d3d11_1.h>

class Texture;

// Shader stages in the order of the per-stage lists below.
enum class ShaderStage
{
    Vertex = 0,
    Hull,
    Domain,
    Geometry,
    Pixel,
    Compute,
    Count
};

// What D3DClass last bound on the immediate context, and the binds that keep
// it. Every bind records what it binds; with the bind-checking switch on, a
// bind equal to the record is skipped. Entries are slots (the stored interface
// pointers of D3DClass), except the shader-resource lists, which hold the view
// interfaces. The record is plain data so that the render pass can apply the
// same comparisons to the states it binds itself.
class BoundStateCache
{
public:
    static constexpr size_t kStageCount = static_cast<size_t>(ShaderStage::Count);

    // Record fields, in order.
    bool bindChecking = true;
    ID3D11RasterizerState** rasterizerState = nullptr;
    ID3D11DepthStencilState** depthStencilState = nullptr;
    ID3D11BlendState** blendState = nullptr;
    std::vector<ID3D11Buffer**> vertexBuffers{nullptr};
    ID3D11Buffer** indexBuffer = nullptr;
    ID3D11InputLayout** inputLayout = nullptr;
    std::vector<ID3D11RenderTargetView**> colourTargets;
    ID3D11DepthStencilView** depthView = nullptr;
    std::vector<ID3D11Buffer**> streamOutputTargets;
    std::array<std::vector<ID3D11ShaderResourceView*>, kStageCount> shaderResources;
    std::array<std::vector<ID3D11SamplerState**>, kStageCount> samplers;
    std::array<std::vector<ID3D11Buffer**>, kStageCount> constantBuffers;
    std::vector<ID3D11UnorderedAccessView**> computeUnorderedAccessViews;

    void SetContext(ID3D11DeviceContext1* context) { m_context = context; }

    // Back to the initial record (one null vertex-buffer entry), keeping the switch.
    void Reset();
    // Turning the switch on forgets the single entries (states, index buffer, layout, depth view).
    void SetBindChecking(bool on);

    // Shader resources (Part of every stage's texture binding).
    void BindShaderResources(ShaderStage stage, const std::vector<Texture*>& textures, UINT startSlot);
    void BindPixelShaderResource(const Texture* texture, UINT slot);
    void UnbindShaderResource(ShaderStage stage, const Texture* texture);
    void UnbindShaderResources(ShaderStage stage);
    void BindSamplers(ShaderStage stage, const std::vector<ID3D11SamplerState**>& samplers);
    void BindConstantBuffers(ShaderStage stage, const std::vector<ID3D11Buffer**>& buffers);
    void UnbindAllConstantBuffers();
    void BindComputeUnorderedAccessViews(const std::vector<Texture*>& textures);
    void UnbindComputeUnorderedAccessViews();
    void BindStreamOutputTargets(const std::vector<ID3D11Buffer**>& buffers);
    void UnbindStreamOutputTargets();

    // States and input assembler.
    void BindRasterizerState(ID3D11RasterizerState** state);
    void BindDepthStencilState(ID3D11DepthStencilState** state, UINT stencilRef);
    void BindBlendState(ID3D11BlendState** state, const FLOAT blendFactor[4], UINT sampleMask);
    void BindInputLayout(ID3D11InputLayout** layout);
    void BindIndexBuffer(ID3D11Buffer** buffer);
    void BindVertexBuffer(ID3D11Buffer** buffer, UINT stride, UINT startSlot, UINT offset);
    void BindVertexBuffers(const std::vector<ID3D11Buffer**>& buffers, const UINT* strides);

    // Colour and depth targets. A depth texture binds its first depth view.
    void BindRenderTarget(const Texture& colour);
    void BindRenderTargets(const Texture& colour, const Texture& depth);
    void BindRenderTargets(const std::vector<Texture*>& colours);
    void BindRenderTargets(const std::vector<Texture*>& colours, const Texture& depth);
    void BindRenderTargetViews(const std::vector<ID3D11RenderTargetView**>& colours, const Texture& depth);
    // Keeps the recorded colour targets and attaches this depth view.
    void BindDepthTarget(const Texture& depth);
    void BindDepthStencilOnly(ID3D11DepthStencilView** depthView);
    void BindDepthStencilOnly(const Texture& depth);
    void UnbindRenderTargets();

private:
    void SetShaderResourcesOn(ShaderStage stage, UINT start, UINT count, ID3D11ShaderResourceView* const* views);
    void SetSamplersOn(ShaderStage stage, UINT start, UINT count, ID3D11SamplerState* const* states);
    void SetConstantBuffersOn(ShaderStage stage, UINT start, UINT count, ID3D11Buffer* const* buffers);
    // Compares with the record, binds when changed (always with checking off) and records.
    void BindTargets(ID3D11RenderTargetView** const* colours, size_t count, ID3D11DepthStencilView** depthView);

    ID3D11DeviceContext1* m_context = nullptr;
};
