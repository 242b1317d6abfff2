/*
 * Keeps textures by name in m_resources and records the latest constructed manager in s_live, so
 * the static ReleaseDeviceObjects can reach its textures without an instance.
 */
#include "graphics/TextureManager.h"

TextureManager* TextureManager::s_live = nullptr;

TextureManager::TextureManager()
{
    s_live = this;
}

TextureManager::~TextureManager()
{
    // Only the recorded manager clears the pointer, so destroying an older one leaves it in place.
    if (s_live == this)
        s_live = nullptr;
}

Texture* TextureManager::CreateResource(const std::wstring& name)
{
    Texture* stored = &m_resources.emplace(name, Texture()).first->second;
    return stored->Load(name);
}

void TextureManager::Remove(const std::wstring& name)
{
    m_resources.erase(name);
}

void TextureManager::ReleaseDeviceObjects()
{
    if (!s_live)
        return;
    for (auto& entry : s_live->m_resources)
    {
        entry.second.Release(false);
        entry.second.ForgetSlots();
    }
}
