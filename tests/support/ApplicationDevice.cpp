#include "tests/support/ApplicationDevice.h"

#include <gtest/gtest.h>
#include <objbase.h>

#include "core/Application.h"
#include "graphics/D3DClass.h"
#include "tests/support/TestSupport.h"

namespace
{
bool g_initialised = false;

// The device goes while the test program still runs, as in the game's own shutdown, not among
// the statics destroyed at exit.
class ApplicationDeviceEnvironment : public ::testing::Environment
{
public:
    void TearDown() override
    {
        if (g_initialised)
            Application::Instance()->Shutdown();
    }
};

const bool g_environmentAdded = (::testing::AddGlobalTestEnvironment(new ApplicationDeviceEnvironment), true);
} // namespace

D3DClass* InitApplicationDevice()
{
    static D3DClass* device = []
    {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        g_initialised = true;
        D3DClass* d3d = Application::GetD3DClass();
        if (!d3d)
            return static_cast<D3DClass*>(nullptr);
        d3d->Init(CreateTestWindow(64, 64), 64, 64, false);
        return d3d->GetDevice() ? d3d : nullptr;
    }();
    return device;
}
