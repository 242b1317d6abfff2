#include "graphics/ComputeDispatch.h"

#include "graphics/BufferContainer.h"
#include "graphics/D3DClass.h"

void ComputeDispatch::SetThreadGroups(uint32_t x, uint32_t y) { SetThreadGroups(x, y, 1); }

void ComputeDispatch::SetThreadGroups(uint32_t x, uint32_t y, uint32_t z)
{
    m_x = x;
    m_y = y;
    m_z = z;
}

void ComputeDispatch::SetTexture2(Texture* texture)
{
    m_textures.resize(3, nullptr);
    m_textures[2] = texture;
}

void ComputeDispatch::SetConstantBuffers(const BufferContainer& container)
{
    m_constantBuffers = container.GetConstantBuffers(32);
}

void ComputeDispatch::Clear()
{
    m_unorderedAccessTextures.clear();
    m_constantBuffers.clear();
    m_textures.clear();
    m_samplers.clear();
}

void ComputeDispatch::Run(D3DClass& device)
{
    // The all-stage unbind also takes the compute unordered-access views off: a texture the previous
    // dispatch wrote must not be bound for writing while it is bound here for reading, which the
    // runtime would refuse by binding null instead.
    device.UnbindAllShaderResources();
    device.SetComputeShaderResources(m_textures);
    device.SetComputeShaderSamplers(m_samplers);
    device.SetComputeShaderConstantBuffers(m_constantBuffers);
    device.SetComputeShaderUnorderedAccessViews(m_unorderedAccessTextures);
    device.Dispatch(m_x, m_y, m_z);
}
