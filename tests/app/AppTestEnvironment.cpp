#include "AppTestEnvironment.h"

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/Debug.h"
#include "graphics/D3DClass.h"

#include <gtest/gtest.h>

#include <objbase.h>

bool StartAppTestApplication()
{
    static bool started = false;
    static bool ready = false;
    if (started)
        return ready;
    started = true;
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    Configuration::SetInt("Window.Width", 96);
    Configuration::SetInt("Window.Height", 64);
    Configuration::SetInt("Window.MonitorIndex", 0);
    Configuration::SetFloat("Time.FixedDeltaTime", 0.01f);
    const int errors = Debug::GetErrorCount();
    Application::InitInstance();
    D3DClass* d3d = Application::GetD3DClass();
    ready = Debug::GetErrorCount() == errors && d3d && d3d->GetDevice();
    EXPECT_TRUE(ready) << "the application did not come up";
    return ready;
}
