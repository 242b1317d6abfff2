#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <d3d11_1.h>

#include "graphics/DescriptionCache.h"

// The shared GPU objects of D3DClass: states, samplers, input layouts, depth
// views and buffers under the key of their description, and the constant
// buffers under their wide name. Every object is made on the first request and
// kept until ReleaseAll; a failed creation leaves null under its description
// for the rest of the run.
class PipelineObjectCache
{
public:
    PipelineObjectCache() = default;
    PipelineObjectCache(const PipelineObjectCache&) = delete;
    PipelineObjectCache& operator=(const PipelineObjectCache&) = delete;

    void SetDevice(ID3D11Device1* device) { m_device = device; }
    // Releases every object; the slots stay valid and hold null.
    void ReleaseAll();

    ID3D11RasterizerState** GetRasterizerState(const D3D11_RASTERIZER_DESC& desc);
    ID3D11RasterizerState** GetRasterizerState1(const D3D11_RASTERIZER_DESC1& desc);
    ID3D11DepthStencilState** GetDepthStencilState(const D3D11_DEPTH_STENCIL_DESC& desc);
    ID3D11BlendState** GetBlendState(const D3D11_BLEND_DESC& desc);
    ID3D11BlendState** GetBlendState1(const D3D11_BLEND_DESC1& desc);
    ID3D11SamplerState** GetSamplerState(const D3D11_SAMPLER_DESC& desc, int samplerNumber);
    ID3D11SamplerState** FindSamplerState(int samplerKey);
    // Null description: the view of the whole resource.
    ID3D11DepthStencilView** GetDepthStencilView(ID3D11Resource** resource, const D3D11_DEPTH_STENCIL_VIEW_DESC* desc);
    ID3D11InputLayout** CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC* elements, UINT count, const void* bytecode,
                                          size_t bytecodeSize);

    ID3D11Buffer** CreateBuffer(const D3D11_BUFFER_DESC& desc, bool unique);
    ID3D11Buffer** CreateBuffer(const D3D11_BUFFER_DESC& desc, const D3D11_SUBRESOURCE_DATA& data);
    ID3D11Buffer** CreateConstantBuffer(const std::wstring& name, const D3D11_BUFFER_DESC& desc);
    ID3D11Buffer** FindConstantBuffer(const std::wstring& name, bool logMiss);

    size_t GetRasterizerStateCount() const { return m_rasterizerStates.Size() + m_rasterizerStates1.Size(); }
    size_t GetBlendStateCount() const { return m_blendStates.Size() + m_blendStates1.Size(); }
    size_t GetSamplerCount() const { return m_samplers.Size(); }
    size_t GetInputLayoutCount() const { return m_inputLayouts.Size(); }
    size_t GetBufferCount() const { return m_buffers.Size(); }

private:
    struct SamplerDesc
    {
        bool numbered;
        D3D11_SAMPLER_DESC desc;
    };
    struct DepthViewDesc
    {
        bool whole;
        D3D11_DEPTH_STENCIL_VIEW_DESC desc;
        ID3D11Resource** resource;
    };
    struct InputLayoutDesc
    {
        std::vector<D3D11_INPUT_ELEMENT_DESC> elements;
        std::vector<uint8_t> bytecode;
    };
    struct BufferDesc
    {
        D3D11_BUFFER_DESC desc;
        bool shared;
        bool hasData;
        UINT pitch;
        UINT slicePitch;
        std::vector<uint8_t> data;
    };

    ID3D11Buffer** InsertBuffer(uint64_t key, BufferDesc entry, const D3D11_SUBRESOURCE_DATA* data);

    ID3D11Device1* m_device = nullptr;
    DescriptionCache<InputLayoutDesc, ID3D11InputLayout> m_inputLayouts;
    DescriptionCache<D3D11_DEPTH_STENCIL_DESC, ID3D11DepthStencilState> m_depthStencilStates;
    DescriptionCache<DepthViewDesc, ID3D11DepthStencilView> m_depthStencilViews;
    DescriptionCache<D3D11_RASTERIZER_DESC, ID3D11RasterizerState> m_rasterizerStates;
    DescriptionCache<D3D11_RASTERIZER_DESC1, ID3D11RasterizerState> m_rasterizerStates1;
    DescriptionCache<D3D11_BLEND_DESC, ID3D11BlendState> m_blendStates;
    DescriptionCache<D3D11_BLEND_DESC1, ID3D11BlendState> m_blendStates1;
    DescriptionCache<SamplerDesc, ID3D11SamplerState, uint32_t> m_samplers;
    std::unordered_map<std::wstring, ID3D11Buffer*> m_constantBuffers;
    std::vector<ID3D11Buffer**> m_constantBufferSlots;
    DescriptionCache<BufferDesc, ID3D11Buffer> m_buffers;
};
