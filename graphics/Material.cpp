/*
 * Keeps per-stage texture and sampler lists for a material and pushes them to the device through
 * D3DClass. Every mask-taking method walks the five stages in vertex, hull, domain, geometry,
 * pixel order and tests each stage's bit from kStageFlags, so bits outside the five flags are
 * ignored and a mask of 0 does nothing. Lists are filled with AddTexture, SetTextures, SetTexture
 * or the sampler setters, and BindTextures and BindSamplers then send them. Binding needs an
 * application D3DClass and silently does nothing without one.
 */
#include "graphics/Material.h"

#include "core/Application.h"
#include "graphics/D3DClass.h"

namespace
{
// Index i of every per-stage array is the stage whose flag is kStageFlags[i]. The bind methods'
// hard-coded indices 0 to 3 and kPixel rely on this order.
constexpr uint32_t kStageFlags[5] = {Material::VertexStage, Material::HullStage, Material::DomainStage,
                                     Material::GeometryStage, Material::PixelStage};
constexpr size_t kPixel = 4;
}   // namespace

// A new material is opaque white, with no textures or samplers.
Material::Material() : m_color(1.0f, 1.0f, 1.0f, 1.0f), m_shadingParameters(0.75f, 0.3f, 5.0f) {}

std::vector<std::wstring> Material::GetRenderPasses()
{
    return {};
}

void Material::AddTexture(uint32_t stageMask, Texture* texture)
{
    for (size_t stage = 0; stage < kStageCount; ++stage)
        if (stageMask & kStageFlags[stage])
            m_textures[stage].push_back(texture);
}

void Material::SetTextures(uint32_t stageMask, const std::vector<Texture*>& textures)
{
    for (size_t stage = 0; stage < kStageCount; ++stage)
        if (stageMask & kStageFlags[stage])
            m_textures[stage] = textures;
}

void Material::SetTexture(Texture* texture, uint32_t slot)
{
    std::vector<Texture*>& list = m_textures[kPixel];
    // Slots past the end are padded with null. With two textures and slot 4, the list grows to
    // five and slots 2 and 3 hold null. BindTextures hands the whole list, nulls included, to
    // D3DClass.
    if (list.size() <= slot)
        list.resize(size_t(slot) + 1, nullptr);
    list[slot] = texture;
}

void Material::AddSampler(ID3D11SamplerState** sampler)
{
    // Samplers added one at a time go to the pixel stage only; other stages need SetSamplers.
    m_samplers[kPixel].push_back(sampler);
}

void Material::SetSamplers(uint32_t stageMask, const std::vector<ID3D11SamplerState**>& samplers)
{
    for (size_t stage = 0; stage < kStageCount; ++stage)
        if (stageMask & kStageFlags[stage])
            m_samplers[stage] = samplers;
}

void Material::ClearTextures()
{
    for (std::vector<Texture*>& list : m_textures)
        list.clear();
}

void Material::ClearSamplers()
{
    for (std::vector<ID3D11SamplerState**>& list : m_samplers)
        list.clear();
}

size_t Material::FirstStage(uint32_t stageFlags)
{
    // Scans only the first four stages, so pixel wins only when no other stage bit is set. Flags
    // 18 (hull and pixel) give index 1, while 0 or a mask with no stage bit gives the pixel index
    // 4.
    for (size_t stage = 0; stage < kPixel; ++stage)
        if (stageFlags & kStageFlags[stage])
            return stage;
    return kPixel;
}

const std::vector<Texture*>& Material::GetTextures(uint32_t stageFlags) const
{
    return m_textures[FirstStage(stageFlags)];
}

const std::vector<ID3D11SamplerState**>& Material::GetSamplers(uint32_t stageFlags) const
{
    return m_samplers[FirstStage(stageFlags)];
}

void Material::BindTextures(uint32_t stageMask)
{
    D3DClass* d3d = Application::GetD3DClass();
    if (!d3d)
        return;
    if ((stageMask & VertexStage) && !m_textures[0].empty())
        d3d->SetVertexShaderResources(m_textures[0]);
    if ((stageMask & HullStage) && !m_textures[1].empty())
        d3d->SetHullShaderResources(m_textures[1]);
    if ((stageMask & DomainStage) && !m_textures[2].empty())
        d3d->SetDomainShaderResources(m_textures[2]);
    if ((stageMask & GeometryStage) && !m_textures[3].empty())
        d3d->SetGeometryShaderResources(m_textures[3]);
    if ((stageMask & PixelStage) && !m_textures[kPixel].empty())
        d3d->SetPixelShaderResources(m_textures[kPixel], 0);
}

void Material::BindSamplers(uint32_t stageMask)
{
    D3DClass* d3d = Application::GetD3DClass();
    if (!d3d)
        return;
    if ((stageMask & VertexStage) && !m_samplers[0].empty())
        d3d->SetVertexShaderSamplers(m_samplers[0]);
    if ((stageMask & HullStage) && !m_samplers[1].empty())
        d3d->SetHullShaderSamplers(m_samplers[1]);
    if ((stageMask & DomainStage) && !m_samplers[2].empty())
        d3d->SetDomainShaderSamplers(m_samplers[2]);
    if ((stageMask & GeometryStage) && !m_samplers[3].empty())
        d3d->SetGeometryShaderSamplers(m_samplers[3]);
    if ((stageMask & PixelStage) && !m_samplers[kPixel].empty())
        d3d->SetPixelShaderSamplers(m_samplers[kPixel]);
}

void Material::UnbindTexture(uint32_t stageMask, const Texture* texture)
{
    D3DClass* d3d = Application::GetD3DClass();
    if (!d3d || !texture)
        return;
    if (stageMask & VertexStage)
        d3d->UnbindVertexShaderResource(texture);
    if (stageMask & HullStage)
        d3d->UnbindHullShaderResource(texture);
    if (stageMask & DomainStage)
        d3d->UnbindDomainShaderResource(texture);
    if (stageMask & GeometryStage)
        d3d->UnbindGeometryShaderResource(texture);
    if (stageMask & PixelStage)
        d3d->UnbindPixelShaderResource(texture);
}

void Material::UnbindTextures(uint32_t stageMask, uint32_t vsIndex, uint32_t hsIndex, uint32_t dsIndex,
                              uint32_t gsIndex, uint32_t psIndex)
{
    const uint32_t indices[kStageCount] = {vsIndex, hsIndex, dsIndex, gsIndex, psIndex};
    for (size_t stage = 0; stage < kStageCount; ++stage)
    {
        const std::vector<Texture*>& list = m_textures[stage];
        // Each stage is unbound with its own flag only. A texture found at the pixel index is
        // removed from the pixel stage alone, even when it is also bound elsewhere. Null entries
        // left by SetTexture padding are skipped.
        if ((stageMask & kStageFlags[stage]) && indices[stage] < list.size() && list[indices[stage]])
            UnbindTexture(kStageFlags[stage], list[indices[stage]]);
    }
}

void Material::SetShadingParameters(float first, float second, float third)
{
    m_shadingParameters = DirectX::XMFLOAT3(first, second, third);
}
