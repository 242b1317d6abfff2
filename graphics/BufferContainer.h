#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <d3d11_1.h>

// The constant buffers one drawable or pass feeds to each shader stage (vertex 1, hull 2,
// domain 4, geometry 8, pixel 16, compute 32); a slot's position in its list is its register.
// The buffers belong to D3DClass; copying a container copies the lists.
class BufferContainer
{
public:
    static constexpr size_t kStageCount = 6;

    BufferContainer() = default;
    BufferContainer(const BufferContainer& other) = default;
    BufferContainer& operator=(const BufferContainer& other) = default;

    // Appends the slot to the list of every stage in the mask.
    void AddConstantBuffer(uint32_t stageMask, ID3D11Buffer** buffer);
    // Replaces the list of every stage in the mask with a copy of the given one.
    void SetConstantBuffers(uint32_t stageMask, const std::vector<ID3D11Buffer**>& buffers);
    // Puts the slot at the register of every stage in the mask, padding with nulls.
    void SetConstantBuffer(uint32_t stageMask, ID3D11Buffer** buffer, uint32_t index);
    void Clear();
    // Binds each stage's non-empty list, vertex to compute; stages with empty lists keep theirs.
    void Bind(uint32_t stageMask);

    // The list of one stage flag's stage (the first stage the flags hold).
    const std::vector<ID3D11Buffer**>& GetConstantBuffers(uint32_t stageFlag) const;

private:
    std::array<std::vector<ID3D11Buffer**>, kStageCount> m_buffers;
};
