/*
 * Starts the shared test application with a 96 by 64 window on the first monitor and a fixed time
 * step of 0.01.
 */
#include "AppTestEnvironment.h"

#include "core/Configuration.h"
#include "tests/support/TestApplication.h"

bool StartAppTestApplication()
{
    return StartTestApplication(
        []
        {
            Configuration::SetInt("Window.Width", 96);
            Configuration::SetInt("Window.Height", 64);
            Configuration::SetInt("Window.MonitorIndex", 0);
            Configuration::SetFloat("Time.FixedDeltaTime", 0.01f);
        });
}
