#pragma once
// The application brought up inside a test process (window, device, scheduler, GUI compositor and
// frame worker), once per process, from settings made in code.

// False (with a test failure) when the device does not come up.
bool StartAppTestApplication();
