#include "graphics/MaterialManager.h"

MaterialManager* MaterialManager::s_live = nullptr;

MaterialManager::MaterialManager()
{
    s_live = this;
}

MaterialManager::~MaterialManager()
{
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
