/*
 * Registers the newest MaterialManager in s_live, makes default materials on demand and copies one
 * material into another by name.
 */
#include "graphics/MaterialManager.h"

MaterialManager* MaterialManager::s_live = nullptr;

MaterialManager::MaterialManager()
{
    s_live = this;
}

MaterialManager::~MaterialManager()
{
    // Only the manager still registered clears s_live, so destroying an older manager leaves a
    // newer one reachable.
    if (s_live == this)
        s_live = nullptr;
}

Material* MaterialManager::CreateResource(const std::wstring& name)
{
    return &m_resources.emplace(name, Material()).first->second;
}

void MaterialManager::ReleaseDeviceObjects()
{
    if (!s_live)
        return;
    for (auto& entry : s_live->m_resources)
        entry.second.ClearSamplers();
}

void MaterialManager::Remove(const std::wstring& name)
{
    m_resources.erase(name);
}

Material* CloneMaterial(const std::wstring& name, const Material& source)
{
    // Get returns the existing material when the name is taken, so cloning onto a used name
    // overwrites its lists and constants. Texture and sampler pointers are copied, not the objects
    // they point to.
    Material* clone = MaterialManager::Instance()->Get(name);
    for (uint32_t stage : {Material::VertexStage, Material::HullStage, Material::DomainStage, Material::GeometryStage,
                           Material::PixelStage})
    {
        clone->SetTextures(stage, source.GetTextures(stage));
        clone->SetSamplers(stage, source.GetSamplers(stage));
    }
    clone->SetColor(source.GetColor());
    const DirectX::XMFLOAT3& shading = source.GetShadingParameters();
    clone->SetShadingParameters(shading.x, shading.y, shading.z);
    return clone;
}
