/*
 * Answers desktop and display questions from a process-wide cache. EnumerateMonitors counts the
 * displays in one enumeration pass, sizes the list, fills it in a second pass and keeps it. The
 * getters and the bounds call all go through it, and readers that find no monitor fall back on a
 * record built from the desktop window's rectangle.
 */
#include "core/Monitors.h"

#include <algorithm>
#include <vector>

namespace
{
std::vector<MonitorInfo> g_monitors;
int g_monitorCount = 0;

MonitorInfo RecordFromRect(const RECT& rect)
{
    MonitorInfo info;
    info.left = rect.left;
    info.top = rect.top;
    info.right = rect.right;
    info.bottom = rect.bottom;
    info.width = rect.right - rect.left;
    info.height = rect.bottom - rect.top;
    // The primary flag rests only on the monitor's top-left corner lying at the desktop origin.
    info.primary = rect.left == 0 && rect.top == 0;
    return info;
}

BOOL CALLBACK CountMonitor(HMONITOR, HDC, LPRECT, LPARAM data)
{
    ++*reinterpret_cast<int*>(data);
    return TRUE;
}

struct FillState
{
    int next = 0;
};

BOOL CALLBACK FillMonitor(HMONITOR, HDC, LPRECT rect, LPARAM data)
{
    FillState& state = *reinterpret_cast<FillState*>(data);
    // A display added between the two passes is left out rather than written past the list.
    if (state.next >= static_cast<int>(g_monitors.size()) || !rect)
        return FALSE;
    g_monitors[static_cast<size_t>(state.next++)] = RecordFromRect(*rect);
    return TRUE;
}

const MonitorInfo& DesktopRecord()
{
    // One static record is refilled on every call, so a reference kept from an earlier call sees
    // the newest desktop rectangle.
    static MonitorInfo desktop;
    desktop = RecordFromRect(GetDesktopRect());
    return desktop;
}
}   // namespace

RECT GetDesktopRect()
{
    RECT rect = {0, 0, 0, 0};
    GetWindowRect(GetDesktopWindow(), &rect);
    return rect;
}

DirectX::XMINT2 GetDesktopSize()
{
    const RECT rect = GetDesktopRect();
    return {rect.right, rect.bottom};
}

DirectX::XMINT2 GetDesktopSize(int& width, int& height)
{
    const DirectX::XMINT2 size = GetDesktopSize();
    width = size.x;
    height = size.y;
    return size;
}

int EnumerateMonitors()
{
    // Only a non-empty list is kept: when enumeration finds nothing, the list stays empty and the
    // next call enumerates again.
    if (g_monitors.empty())
    {
        int count = 0;
        EnumDisplayMonitors(nullptr, nullptr, CountMonitor, reinterpret_cast<LPARAM>(&count));
        g_monitors.resize(static_cast<size_t>(std::max(0, count)));
        FillState state;
        if (count > 0)
            EnumDisplayMonitors(nullptr, nullptr, FillMonitor, reinterpret_cast<LPARAM>(&state));
        // Trims the list to the records actually written, in case a display went away between the
        // two passes.
        g_monitors.resize(static_cast<size_t>(state.next));
        g_monitorCount = state.next;
    }
    return g_monitorCount;
}

MonitorInfo GetMonitor(int index)
{
    return GetMonitorRecord(index);
}

const MonitorInfo& GetMonitorRecord(int index)
{
    const int count = EnumerateMonitors();
    if (count == 0 || index < 0)
        return DesktopRecord();
    // Indices past the end clamp to the last monitor: with two monitors, index 5 returns record 1.
    return g_monitors[static_cast<size_t>(std::min(index, count - 1))];
}

bool IsMonitorListEmpty()
{
    return g_monitors.empty();
}

int GetMonitorListSize()
{
    return static_cast<int>(g_monitors.size());
}

RECT GetMonitorBounds()
{
    const int count = EnumerateMonitors();
    // Starting from zero keeps the origin inside the bounds even when every monitor lies to one
    // side of it.
    RECT bounds = {0, 0, 0, 0};
    for (int i = 0; i < count; ++i)
    {
        const MonitorInfo& monitor = g_monitors[static_cast<size_t>(i)];
        bounds.left = std::min<LONG>(bounds.left, monitor.left);
        bounds.top = std::min<LONG>(bounds.top, monitor.top);
        bounds.right = std::max<LONG>(bounds.right, monitor.right);
        bounds.bottom = std::max<LONG>(bounds.bottom, monitor.bottom);
    }
    return bounds;
}
