#include "tests/support/ApplicationDevice.h"

#include <objbase.h>

#include "core/Application.h"
#include "graphics/D3DClass.h"
#include "tests/support/TestSupport.h"

D3DClass* InitApplicationDevice()
{
    static D3DClass* device = []
    {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        D3DClass* d3d = Application::GetD3DClass();
        if (!d3d)
            return static_cast<D3DClass*>(nullptr);
        d3d->Init(CreateTestWindow(64, 64), 64, 64, false);
        return d3d->GetDevice() ? d3d : nullptr;
    }();
    return device;
}
