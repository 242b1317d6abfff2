#pragma once

#include <d3d11_1.h>

#include <cstdint>
#include <vector>

class BufferContainer;
class D3DClass;
class Texture;

// One compute-shader dispatch with the resources its shader reads and writes: thread-group counts,
// unordered-access textures, constant buffers, shader-resource textures and samplers, each bound
// to the compute stage from slot 0 in list order. The record refers to resources it does not own.
// The compute shader itself is bound by the pass that runs the dispatch.
class ComputeDispatch
{
public:
    ComputeDispatch() = default;

    void SetThreadGroups(uint32_t x, uint32_t y);
    void SetThreadGroups(uint32_t x, uint32_t y, uint32_t z);
    void AddUnorderedAccessTexture(Texture* texture) { m_unorderedAccessTextures.push_back(texture); }
    void AddTexture(Texture* texture) { m_textures.push_back(texture); }
    // The shader-resource list becomes three entries long with the texture at index 2.
    void SetTexture2(Texture* texture);
    void AddConstantBuffer(ID3D11Buffer** buffer) { m_constantBuffers.push_back(buffer); }
    // The container's compute-stage list.
    void SetConstantBuffers(const BufferContainer& container);
    void AddSampler(ID3D11SamplerState** sampler) { m_samplers.push_back(sampler); }
    void Clear();

    // Unbinds every stage's shader resources and the compute unordered-access views (so that a
    // texture written by an earlier dispatch can be read here), binds this record's resources,
    // samplers, constant buffers and unordered-access views, and dispatches.
    void Run(D3DClass& device);

    uint32_t GetX() const { return m_x; }
    uint32_t GetY() const { return m_y; }
    uint32_t GetZ() const { return m_z; }
    const std::vector<Texture*>& GetUnorderedAccessTextures() const { return m_unorderedAccessTextures; }
    const std::vector<Texture*>& GetTextures() const { return m_textures; }
    const std::vector<ID3D11Buffer**>& GetConstantBuffers() const { return m_constantBuffers; }
    const std::vector<ID3D11SamplerState**>& GetSamplers() const { return m_samplers; }

private:
    uint32_t m_x = 0;
    uint32_t m_y = 0;
    uint32_t m_z = 0;
    std::vector<Texture*> m_unorderedAccessTextures;
    std::vector<ID3D11Buffer**> m_constantBuffers;
    std::vector<Texture*> m_textures;
    std::vector<ID3D11SamplerState**> m_samplers;
};
