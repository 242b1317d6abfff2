#pragma once

#include "core/Singleton.h"
#include "graphics/BufferContainer.h"
#include "graphics/IResourceManager.h"

// Every named constant-buffer container; a name it does not hold gets an empty container.
class BufferContainerManager : public IResourceManager<BufferContainer>, public Singleton<BufferContainerManager>
{
public:
    // Deleted at exit after the application and the clock, before the log.
    static constexpr int kSingletonExitOrder = 8;

    BufferContainerManager();
    ~BufferContainerManager() override;

    // Empties every stored container; the device wrapper calls it before it frees the buffers.
    // Nothing when no manager exists.
    static void ReleaseDeviceObjects();

protected:
    BufferContainer* CreateResource(const std::wstring& name) override;

private:
    static BufferContainerManager* s_live;
};
