#pragma once

#include "core/Singleton.h"
#include "graphics/IResourceManager.h"
#include "graphics/Material.h"

// Every named material; a name it does not hold gets a default material. Whatever class a
// material added here has, the manager keeps a plain Material copy of it.
class MaterialManager : public IResourceManager<Material>, public Singleton<MaterialManager>
{
public:
    // Deleted at exit before the application.
    static constexpr int kSingletonExitOrder = 4;

    MaterialManager();
    ~MaterialManager() override;

    // Drops every stored material's sampler slots; the device wrapper calls it before it frees
    // them. Nothing when no manager exists.
    static void ReleaseDeviceObjects();

    // Erases the material of the name; pointers to it are invalid afterwards.
    void Remove(const std::wstring& name);
    // Number of stored materials.
    size_t GetCount() const { return m_resources.size(); }

protected:
    Material* CreateResource(const std::wstring& name) override;

private:
    static MaterialManager* s_live;
};

// Gets (or makes) the material of the name in the MaterialManager and copies the source's texture
// and sampler lists of all five stages, its colour and its shading constants into it.
Material* CloneMaterial(const std::wstring& name, const Material& source);
