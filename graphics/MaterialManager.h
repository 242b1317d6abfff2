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

protected:
    Material* CreateResource(const std::wstring& name) override;

private:
    static MaterialManager* s_live;
};
