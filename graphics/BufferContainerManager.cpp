/*
 * s_live holds the most recently constructed manager so the static ReleaseDeviceObjects can reach
 * its containers; a destructor clears it only while it still points to that manager.
 */
#include "graphics/BufferContainerManager.h"

BufferContainerManager* BufferContainerManager::s_live = nullptr;

BufferContainerManager::BufferContainerManager()
{
    s_live = this;
}

BufferContainerManager::~BufferContainerManager()
{
    if (s_live == this)
        s_live = nullptr;
}

BufferContainer* BufferContainerManager::CreateResource(const std::wstring& name)
{
    return &m_resources.emplace(name, BufferContainer()).first->second;
}

void BufferContainerManager::ReleaseDeviceObjects()
{
    if (!s_live)
        return;
    for (auto& entry : s_live->m_resources)
        entry.second.Clear();
}
