/*
 * Starts the application once per test process, loads the shipped configuration with a small
 * windowed setup, and takes test-owned renderables off the process-wide lists.
 */
#include "tests/support/TestApplication.h"

#include <gtest/gtest.h>

#include <objbase.h>

#include <algorithm>
#include <vector>

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/Debug.h"
#include "graphics/D3DClass.h"
#include "scene/Renderable.h"

bool StartTestApplication(const std::function<void()>& configure, const std::function<bool()>& ready)
{
    static bool started = false;
    static bool up = false;
    if (started)
        return up;
    // Set before anything runs, so a failed start-up is never retried and later calls get the
    // stored answer.
    started = true;
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    configure();
    // Errors logged before InitInstance, including any that configure caused, do not count against
    // start-up.
    const int errors = Debug::GetErrorCount();
    Application::InitInstance();
    D3DClass* d3d = Application::GetD3DClass();
    // ready runs only when the earlier checks pass, because && stops at the first false.
    up = Debug::GetErrorCount() == errors && d3d && d3d->GetDevice() && (!ready || ready());
    EXPECT_TRUE(up) << "the application did not come up";
    return up;
}

bool UseShippedConfiguration(int width, int height)
{
    const bool loaded =
        Configuration::Load(StringToWString(std::string(ENGINE_SOURCE_DIR) + "/Config/"), L"includes.cfg");
    Configuration::SetInt("Window.Width", width);
    Configuration::SetInt("Window.Height", height);
    Configuration::SetInt("Window.MonitorIndex", 0);
    Configuration::SetBool("Window.UseFullScreen", false);
    Configuration::SetBool("Oculus.Enable", false);
    return loaded;
}

void RemoveFromRenderableLists(std::initializer_list<const Renderable*> renderables)
{
    // Each given renderable is erased from both lists, every copy of it, by erase and remove.
    for (std::vector<Renderable*>* list : {&Renderable::GetNewRenderables(), &Renderable::GetRegistry()})
        for (const Renderable* renderable : renderables)
            list->erase(std::remove(list->begin(), list->end(), renderable), list->end());
}
