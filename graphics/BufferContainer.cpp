/*
 * Keeps one list of constant-buffer slots per shader stage, addressed by a stage mask in which bit
 * i (StageFlag(i)) selects list i. The editing methods change only the masked lists. Bind then
 * hands each masked, non-empty list to D3DClass's setter for that stage, so the lists must be
 * filled before Bind.
 */
#include "graphics/BufferContainer.h"

#include "core/Application.h"
#include "graphics/D3DClass.h"

namespace
{
// Stage 4 gives 16, the pixel bit.
constexpr uint32_t StageFlag(size_t stage)
{
    return 1u << stage;
}
}   // namespace

void BufferContainer::AddConstantBuffer(uint32_t stageMask, ID3D11Buffer** buffer)
{
    for (size_t stage = 0; stage < kStageCount; ++stage)
        if (stageMask & StageFlag(stage))
            m_buffers[stage].push_back(buffer);
}

void BufferContainer::SetConstantBuffers(uint32_t stageMask, const std::vector<ID3D11Buffer**>& buffers)
{
    for (size_t stage = 0; stage < kStageCount; ++stage)
        if (stageMask & StageFlag(stage))
            m_buffers[stage] = buffers;
}

void BufferContainer::SetConstantBuffer(uint32_t stageMask, ID3D11Buffer** buffer, uint32_t index)
{
    for (size_t stage = 0; stage < kStageCount; ++stage)
    {
        if (!(stageMask & StageFlag(stage)))
            continue;
        std::vector<ID3D11Buffer**>& list = m_buffers[stage];
        // Index 3 on an empty list grows it to four entries, with registers 0 to 2 left null.
        if (list.size() <= index)
            list.resize(size_t(index) + 1, nullptr);
        list[index] = buffer;
    }
}

void BufferContainer::Clear()
{
    for (std::vector<ID3D11Buffer**>& list : m_buffers)
        list.clear();
}

void BufferContainer::Bind(uint32_t stageMask)
{
    D3DClass* d3d = Application::GetD3DClass();
    // Without a device wrapper nothing is bound and the lists stay unchanged.
    if (!d3d)
        return;
    // The literal bits 1 to 32 match StageFlag(0) to StageFlag(5).
    if ((stageMask & 1) && !m_buffers[0].empty())
        d3d->SetVertexShaderConstantBuffers(m_buffers[0]);
    if ((stageMask & 2) && !m_buffers[1].empty())
        d3d->SetHullShaderConstantBuffers(m_buffers[1]);
    if ((stageMask & 4) && !m_buffers[2].empty())
        d3d->SetDomainShaderConstantBuffers(m_buffers[2]);
    if ((stageMask & 8) && !m_buffers[3].empty())
        d3d->SetGeometryShaderConstantBuffers(m_buffers[3]);
    if ((stageMask & 16) && !m_buffers[4].empty())
        d3d->SetPixelShaderConstantBuffers(m_buffers[4]);
    if ((stageMask & 32) && !m_buffers[5].empty())
        d3d->SetComputeShaderConstantBuffers(m_buffers[5]);
}

const std::vector<ID3D11Buffer**>& BufferContainer::GetConstantBuffers(uint32_t stageFlag) const
{
    for (size_t stage = 0; stage < kStageCount; ++stage)
        if (stageFlag & StageFlag(stage))
            return m_buffers[stage];
    // A flag with none of the six bits, such as 0 or 64, falls back to the pixel list.
    return m_buffers[4];
}
