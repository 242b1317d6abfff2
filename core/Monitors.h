#pragma once
// The desktop and the process-wide list of attached displays, filled on first use and kept for
// the whole run. Main thread only.

#include <windows.h>

#include "platform/math/XMath.h"

struct MonitorInfo
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool primary = false;   // left and top are both 0
};

// Right and bottom of the desktop window's rectangle.
DirectX::XMINT2 GetDesktopSize();
DirectX::XMINT2 GetDesktopSize(int& width, int& height);
RECT GetDesktopRect();

// Fills the monitor list on the first call; returns the monitor count.
int EnumerateMonitors();
// A copy of the record of min(index, count - 1); with no monitor listed (or a negative index) a
// record of the desktop rectangle.
MonitorInfo GetMonitor(int index);
// The stored record; the caller keeps the index below the monitor count (out of range gives the
// desktop record, as GetMonitor does).
const MonitorInfo& GetMonitorRecord(int index);
bool IsMonitorListEmpty();
int GetMonitorListSize();
// The rectangle enclosing every monitor, grown from (0, 0, 0, 0).
RECT GetMonitorBounds();
