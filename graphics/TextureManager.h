#pragma once

#include "core/Singleton.h"
#include "graphics/IResourceManager.h"
#include "graphics/Texture.h"

// Every named texture. Asking for a name it does not hold stores an empty texture under it and
// loads the file "Pathes.Texture" + name into it once; a file that fails leaves the empty texture.
class TextureManager : public IResourceManager<Texture>, public Singleton<TextureManager>
{
public:
    // First of the singletons deleted at exit.
    static constexpr int kSingletonExitOrder = 1;

    TextureManager();
    ~TextureManager() override;

    // Removes every entry stored under the name.
    void Remove(const std::wstring& name);
    // Releases the Direct3D objects of every stored texture and drops their slots; the device
    // wrapper calls it before it frees them. Nothing when no manager exists.
    static void ReleaseDeviceObjects();

protected:
    Texture* CreateResource(const std::wstring& name) override;

private:
    static TextureManager* s_live;
};
