/*
 * Creates the program's top-level Win32 window and routes its messages to the rest of the program.
 * Create points a process-wide lambda at this object and registers a class whose procedure,
 * StaticWindowProc, forwards each message through that lambda to WindowProc. WindowProc keeps
 * size, focus and DPI scale current and passes messages on to the input and application handler
 * slots. A size change flows through UpdateSize, then NotifyResolution, then the resize callbacks,
 * unless they are held or the resolution is detached. The mode switches save the windowed
 * placement on leaving mode 0 and restore it on return.
 */
#include "core/Window.h"

#include "core/Configuration.h"
#include "core/Debug.h"
#include "core/Monitors.h"

#include <shellscalingapi.h>

#include <cstddef>
#include <string>
#include <utility>

namespace
{
// The three process-wide handler slots.
std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> g_windowProcTarget;
Window::MessageHandler g_inputHandler;
Window::MessageHandler g_applicationHandler;

// Both helpers skip an empty slot, so messages that arrive before a handler is set, or after the
// destructor empties the slots, go nowhere.
void CallInputHandler(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (g_inputHandler)
        g_inputHandler(message, wParam, lParam);
}

void CallApplicationHandler(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (g_applicationHandler)
        g_applicationHandler(message, wParam, lParam);
}

std::string PairText(DirectX::XMINT2 value)
{
    return "(" + std::to_string(value.x) + ", " + std::to_string(value.y) + ")";
}

DirectX::XMINT2 CentredPosition(int width, int height)
{
    const RECT desktop = GetDesktopRect();
    // Halves the space the desktop leaves on each axis: a 1280 by 720 window on a desktop whose
    // right and bottom are 1920 and 1080 starts at (320, 180), and a window larger than the
    // desktop gets negative coordinates.
    return {static_cast<int32_t>((desktop.right - width) * 0.5), static_cast<int32_t>((desktop.bottom - height) * 0.5)};
}
}   // namespace

Window::Window(int width, int height, const std::string& title, int monitorIndex)
{
    // The resolution starts equal to the size; Create's UpdateSize then measures the real client
    // area.
    InitFields(CentredPosition(width, height), {width, height}, {width, height}, title, monitorIndex);
    Create();
}

Window::Window(DirectX::XMINT2 position, DirectX::XMINT2 size, const std::string& title, int monitorIndex,
               bool fullscreen)
{
    InitFields(position, size, size, title, monitorIndex);
    Create();
    // Switching modes needs the handle, so it follows Create; a negative monitor index means the
    // whole desktop.
    if (fullscreen)
    {
        if (monitorIndex < 0)
            SetFullscreen(true);
        else
            SetFullscreenOnMonitor(monitorIndex);
    }
}

Window::Window(DirectX::XMINT2 size, const std::string& title, int monitorIndex, bool fullscreen)
{
    // The (0, 0) resolution is overwritten by Create's UpdateSize while the resolution follows the
    // window.
    InitFields({0, 0}, size, {0, 0}, title, monitorIndex);
    Create();
    if (fullscreen)
    {
        if (monitorIndex < 0)
            SetFullscreen(true);
        else
            SetFullscreenOnMonitor(monitorIndex);
    }
}

Window::Window()
{
    // No class is registered and no handle is made, yet the destructor still empties the
    // process-wide slots, including handlers that another Window set.
    Debug::Log("Empty window Init");
}

void Window::InitFields(DirectX::XMINT2 position, DirectX::XMINT2 size, DirectX::XMINT2 resolution,
                        const std::string& title, int monitorIndex)
{
    m_monitorIndex = monitorIndex;
    // Class and window belong to this module.
    m_instance = GetModuleHandleW(nullptr);
    m_position = position;
    m_size = size;
    m_resolution = resolution;
    m_title = StringToWString(title);
}

Window::~Window()
{
    ClearResizeCallbacks();
    // Emptied before DestroyWindow, so the WM_DESTROY it sends reaches DefWindowProcW instead of
    // this half-destroyed object and its handlers.
    g_windowProcTarget = nullptr;
    g_inputHandler = nullptr;
    g_applicationHandler = nullptr;
    if (m_handle)
    {
        DestroyWindow(m_handle);
        m_handle = nullptr;
    }
    // Unregistering comes after destruction because Windows will not unregister a class that still
    // has windows.
    if (m_classRegistered)
        UnregisterClassW(m_className.c_str(), m_instance);
}

void Window::Create()
{
    // Set before CreateWindowExW, because that call already sends creation and sizing messages
    // through StaticWindowProc; only the last Window to run Create receives messages.
    g_windowProcTarget = [this](HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
    { return WindowProc(handle, message, wParam, lParam); };

    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(WNDCLASSEXW);
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = StaticWindowProc;
    windowClass.hInstance = m_instance;
    windowClass.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.lpszClassName = m_className.c_str();
    // On failure the handle stays null and the rest of Create is skipped.
    if (!RegisterClassExW(&windowClass))
    {
        Debug::LogError("Failed to create Window Class", LogLevel::Error);
        return;
    }
    m_classRegistered = true;

    // Zero when registration fails; WindowProc then never treats a message as the frame query.
    m_frameNumberMessage = RegisterWindowMessageW(kFrameNumberMessage);
    m_style = kPopupStyle;
    m_handle = CreateWindowExW(0, m_className.c_str(), m_title.c_str(), m_style, m_position.x, m_position.y, m_size.x,
                               m_size.y, nullptr, nullptr, m_instance, nullptr);
    if (!m_handle)
        Debug::LogLastError("CreateWindow failed.", LogLevel::Error);

    // Both need the handle: UpdateSize reads the client rectangle and UpdateDpiScale the monitor
    // the window is on.
    UpdateSize();
    UpdateDpiScale();
}

LRESULT CALLBACK Window::StaticWindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Messages that arrive before any Create, or after the destructor empties the slot, get
    // default handling.
    if (g_windowProcTarget)
        return g_windowProcTarget(handle, message, wParam, lParam);
    return DefWindowProcW(handle, message, wParam, lParam);
}

LRESULT Window::WindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Messages sent while CreateWindowExW runs already need the handle for size queries.
    if (!m_handle)
        m_handle = handle;
    // The registered id is only known at run time, so it cannot be a case label; the zero check
    // keeps message 0 from matching an unset id.
    if (message == m_frameNumberMessage && message != 0)
        return static_cast<LRESULT>(m_frameNumber);

    switch (message)
    {
    case WM_MOVE:
    case WM_SIZE:
        Debug::Log("Width " + std::to_string(LOWORD(lParam)) + " " + std::to_string(HIWORD(lParam)));
        // While the user drags the frame, between WM_ENTERSIZEMOVE and WM_EXITSIZEMOVE, size and
        // move messages change nothing here.
        if (!m_inSizeMove)
        {
            // The size is updated before the application hears of it, so that it resizes the
            // device to the new resolution rather than the previous one.
            OnSizeChanged();
            if (m_resolutionFollowsWindow)
                CallApplicationHandler(message, wParam, lParam);
        }
        break;
    case WM_ACTIVATE:
    case WM_SETFOCUS:
        // A zero wParam of WM_ACTIVATE means deactivation; WM_SETFOCUS always means the window has
        // the focus.
        m_hasFocus = wParam != 0 || message == WM_SETFOCUS;
        CallInputHandler(message, wParam, lParam);
        if (!m_inSizeMove)
            CallApplicationHandler(message, wParam, lParam);
        break;
    case WM_QUIT:
        if (!m_inSizeMove)
            CallApplicationHandler(message, wParam, lParam);
        break;
    case WM_DESTROY:
    case WM_CLOSE:
        // Closing only tells the handlers; the window lives until its destructor.
        CallInputHandler(message, wParam, lParam);
        CallApplicationHandler(message, wParam, lParam);
        // Returning 0 skips DefWindowProcW, which would otherwise destroy the window on WM_CLOSE.
        return 0;
    case WM_DEVMODECHANGE:
    case WM_DEVICECHANGE:
        CallApplicationHandler(message, wParam, lParam);
        break;
    case WM_DPICHANGED:
        // The scale is refreshed first so the application reads the new value.
        UpdateDpiScale();
        CallApplicationHandler(message, wParam, lParam);
        break;
    case WM_ENTERSIZEMOVE:
        m_inSizeMove = true;
        break;
    case WM_EXITSIZEMOVE:
        m_inSizeMove = false;
        break;
    case WM_MENUCHAR:
        return MAKELRESULT(0, MNC_CLOSE);   // close the menu without a beep
    default:
        // All other messages, keyboard and mouse among them, go to the input handler only and then
        // to default handling.
        CallInputHandler(message, wParam, lParam);
        break;
    }
    return DefWindowProcW(handle, message, wParam, lParam);
}

void Window::PumpMessages()
{
    MSG message;
    // Does not block: it returns once no message for this window is queued, so the main loop can
    // render between pumps.
    while (PeekMessageW(&message, m_handle, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void Window::UpdateSize()
{
    // In mode 2 the size is the desktop's, or the monitor's when an index is set, and the position
    // is the origin; the client rectangle is not read.
    if (m_mode == 2)
    {
        if (m_monitorIndex < 0)
        {
            const RECT desktop = GetDesktopRect();
            m_size = {desktop.right, desktop.bottom};
        }
        else
        {
            const MonitorInfo& monitor = GetMonitorRecord(m_monitorIndex);
            m_size = {monitor.width, monitor.height};
        }
        m_position = {0, 0};
    }
    else
    {
        RECT client;
        // Without a handle, or when the query fails, size and position keep their previous values.
        if (m_handle && GetClientRect(m_handle, &client))
        {
            m_size = {client.right - client.left, client.bottom - client.top};
            // The client rectangle always starts at (0, 0); where the window sits on the screen
            // is the client origin in screen coordinates, and leaving a special mode returns there.
            POINT origin = {client.left, client.top};
            ClientToScreen(m_handle, &origin);
            m_position = {origin.x, origin.y};
        }
    }
    // After DetachResolution the resolution stays where it was while the size keeps changing.
    if (m_resolutionFollowsWindow)
        m_resolution = m_size;
    Debug::SetWatch("windows_size", "Window size: " + PairText(m_size) + "\t|\tResolution: " + PairText(m_resolution));
}

void Window::OnSizeChanged()
{
    UpdateSize();
    NotifyResolution();
}

void Window::NotifyResolution()
{
    if (!m_resolutionFollowsWindow)
        return;
    if (m_resizeCallbacksHeld)
    {
        // Remembers that a run was skipped, so ReleaseResizeCallbacks runs them once.
        m_resizeCallbacksOwed = true;
        return;
    }
    RunResizeCallbacks();
}

void Window::ReleaseResizeCallbacks()
{
    m_resizeCallbacksHeld = false;
    if (!m_resizeCallbacksOwed)
        return;
    m_resizeCallbacksOwed = false;
    // If the resolution was detached while the callbacks were held, the owed run is dropped.
    if (m_resolutionFollowsWindow)
        RunResizeCallbacks();
}

void Window::RunResizeCallbacks()
{
    int width = m_resolution.x;
    int height = m_resolution.y;
    // Indexed: a callback may add another one while the list runs.
    for (size_t i = 0; i < m_resizeCallbacks.size(); ++i)
    {
        // Reset before each call because callbacks take the values by reference and may change
        // them; each callback sees the real resolution, not the previous callback's edits.
        width = m_resolution.x;
        height = m_resolution.y;
        m_resizeCallbacks[i](width, height);
    }
}

int Window::AddResizeCallback(ResizeCallback callback)
{
    if (!callback)
        return 0;
    m_resizeCallbacks.push_back(std::move(callback));
    // Handles start at 1 and only grow, so 0 never names a callback and a removed handle is not
    // reused; both vectors share the same indices.
    m_resizeCallbackHandles.push_back(++m_lastResizeCallbackHandle);
    return m_lastResizeCallbackHandle;
}

void Window::RemoveResizeCallback(int handle)
{
    for (size_t i = 0; i < m_resizeCallbackHandles.size(); ++i)
    {
        if (m_resizeCallbackHandles[i] != handle)
            continue;
        // Both vectors lose the same index so handles stay paired with their callbacks; an unknown
        // handle changes nothing.
        m_resizeCallbacks.erase(m_resizeCallbacks.begin() + static_cast<std::ptrdiff_t>(i));
        m_resizeCallbackHandles.erase(m_resizeCallbackHandles.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

void Window::ClearResizeCallbacks()
{
    m_resizeCallbacks.clear();
    m_resizeCallbackHandles.clear();
}

float Window::GetAspectRatio() const
{
    return static_cast<float>(m_resolution.x) / static_cast<float>(m_resolution.y);
}

int Window::GetProcessDpiAwareness()
{
    PROCESS_DPI_AWARENESS awareness = PROCESS_DPI_UNAWARE;
    // A null process handle queries the current process; a failed query counts as unaware.
    if (FAILED(::GetProcessDpiAwareness(nullptr, &awareness)))
        return PROCESS_DPI_UNAWARE;
    return static_cast<int>(awareness);
}

void Window::UpdateDpiScale()
{
    // Without DPI awareness Windows scales the window itself, so the scale stays at 100 percent.
    if (GetProcessDpiAwareness() == PROCESS_DPI_UNAWARE)
    {
        m_dpiScale = 100.0f;
        return;
    }
    DEVICE_SCALE_FACTOR factor = SCALE_100_PERCENT;
    // DEVICE_SCALE_FACTOR values are percentages, so SCALE_150_PERCENT gives 150; on failure the
    // previous scale stays.
    if (SUCCEEDED(GetScaleFactorForMonitor(MonitorFromWindow(m_handle, MONITOR_DEFAULTTONEAREST), &factor)))
        m_dpiScale = static_cast<float>(factor);
}

void Window::SaveWindowedPlacement()
{
    // Only the windowed placement is worth keeping: switching between the two special modes
    // must not overwrite it with the desktop or monitor size.
    if (m_mode != 0)
        return;
    m_savedPosition = m_position;
    m_savedSize = m_size;
}

void Window::RestoreWindowedPlacement()
{
    m_size = m_savedSize;
    m_position = m_savedPosition;
    m_mode = 0;
}

void Window::SetBorderless(bool on)
{
    if (on)
    {
        SaveWindowedPlacement();
        const RECT desktop = GetDesktopRect();
        m_size = {desktop.right, desktop.bottom};
        m_resolution = m_size;
        m_position = {0, 0};
        m_mode = 1;
        // The size messages SetWindowPos produces run UpdateSize, which in mode 1 reads the client
        // rectangle again.
        SetWindowPos(m_handle, nullptr, 0, 0, m_size.x, m_size.y, 0);
        return;
    }
    if (m_mode == 0)
        return;   // already windowed: nothing saved to go back to
    RestoreWindowedPlacement();
    // HWND_NOTOPMOST also drops any topmost state the window may have gained.
    SetWindowPos(m_handle, HWND_NOTOPMOST, m_position.x, m_position.y, m_size.x, m_size.y, 0);
}

void Window::SetFullscreen(bool on)
{
    if (on)
    {
        SaveWindowedPlacement();
        const RECT desktop = GetDesktopRect();
        m_size = {desktop.right, desktop.bottom};
        m_resolution = m_size;
        m_position = {0, 0};
        m_mode = 2;
    }
    else
    {
        if (m_mode == 0)
            return;
        RestoreWindowedPlacement();
        if (m_resolutionFollowsWindow)
            m_resolution = m_size;
    }
    // The cameras take the new resolution now: the size message of the swap chain's mode switch
    // may come frames later, or not at all when the window already has that size. Then the
    // application resizes the device and sets the swap chain's full-screen state.
    NotifyResolution();
    // A synthetic WM_SIZE with zero parameters tells the application to resize the device; it goes
    // straight to the slot, not through WindowProc, so the window's own size bookkeeping is
    // skipped.
    if (g_applicationHandler && !m_inSizeMove)
        g_applicationHandler(WM_SIZE, 0, 0);
}

void Window::SetFullscreenOnMonitor(int monitorIndex)
{
    SaveWindowedPlacement();
    const int count = EnumerateMonitors();
    // Clamped into 0 to count - 1: with two monitors, 5 becomes 1 and -3 becomes 0; with no
    // monitors the index is used as given.
    if (count > 0)
        monitorIndex = monitorIndex < 0 ? 0 : (monitorIndex > count - 1 ? count - 1 : monitorIndex);
    // Later size updates measure the same monitor.
    m_monitorIndex = monitorIndex;
    m_mode = 2;
    const MonitorInfo& monitor = GetMonitorRecord(monitorIndex);
    // The resulting size messages update size and resolution, which in mode 2 come from this
    // monitor's record.
    SetWindowPos(m_handle, nullptr, monitor.left, monitor.top, monitor.width, monitor.height, 0);
}

void Window::Activate()
{
    SetActiveWindow(m_handle);
    SetFocus(m_handle);
    m_hasFocus = true;
}

void Window::SetCursorToClientPoint(POINT clientPoint)
{
    if (!m_hasFocus)
        return;
    ClientToScreen(m_handle, &clientPoint);
    SetCursorPos(clientPoint.x, clientPoint.y);
}

POINT Window::SetCursorToRelativePoint(POINT& screenPoint, DirectX::XMFLOAT2 relative)
{
    // Uses the window size, not the resolution: with a size of 800 by 600, (0.5, 0.5) gives client
    // point (400, 300) before conversion to screen coordinates.
    screenPoint.x = static_cast<LONG>(m_size.x * relative.x);
    screenPoint.y = static_cast<LONG>(m_size.y * relative.y);
    ClientToScreen(m_handle, &screenPoint);
    if (m_hasFocus)
    {
        SetCursorPos(screenPoint.x, screenPoint.y);
        // Read back because the system may clip the cursor, so the caller gets where it actually
        // landed.
        GetCursorPos(&screenPoint);
    }
    return screenPoint;
}

void Window::HideCursor()
{
    // ShowCursor keeps a display counter; each call lowers it by one, and the cursor stays hidden
    // until matching calls raise it again.
    ShowCursor(FALSE);
}

void Window::Show()
{
    ShowWindow(m_handle, SW_SHOW);
    UpdateWindow(m_handle);
    SetFocus(m_handle);
}

void Window::Move(DirectX::XMINT2 position)
{
    SetWindowPos(m_handle, nullptr, position.x, position.y, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
}

void Window::Resize(DirectX::XMINT2 size)
{
    SetWindowPos(m_handle, nullptr, 0, 0, size.x, size.y, SWP_NOZORDER | SWP_NOMOVE);
}

void Window::ApplyStyleChange()
{
    // Windows caches style bits; SWP_FRAMECHANGED applies the new style without moving, resizing
    // or reordering the window.
    SetWindowPos(m_handle, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
}

void Window::SetStyle(LONG style)
{
    SetWindowLongW(m_handle, GWL_STYLE, style);
    ApplyStyleChange();
}

void Window::SetExStyle(LONG exStyle)
{
    SetWindowLongW(m_handle, GWL_EXSTYLE, exStyle);
    ApplyStyleChange();
}

void Window::ToggleStyle(LONG bits)
{
    // XOR flips exactly the given bits: set ones are cleared and clear ones are set.
    SetWindowLongW(m_handle, GWL_STYLE, GetWindowLongW(m_handle, GWL_STYLE) ^ bits);
    ApplyStyleChange();
}

void Window::AddFrameStyle()
{
    SetWindowLongW(m_handle, GWL_STYLE,
                   GetWindowLongW(m_handle, GWL_STYLE) | static_cast<LONG>(kOverlappedWindowStyle));
    ApplyStyleChange();
}

void Window::ConfigureGestures()
{
    GESTURECONFIG configs[5] = {
        {GID_PAN,
         GC_PAN | GC_PAN_WITH_SINGLE_FINGER_VERTICALLY | GC_PAN_WITH_SINGLE_FINGER_HORIZONTALLY | GC_PAN_WITH_INERTIA,
         GC_PAN_WITH_GUTTER},
        {GID_ZOOM, GC_ZOOM, 0},
        {GID_ROTATE, GC_ROTATE, 0},
        {GID_TWOFINGERTAP, GC_TWOFINGERTAP, 0},
        {GID_PRESSANDTAP, GC_PRESSANDTAP, 0},
    };
    // The second argument is reserved and must be 0; the count matches the five entries above.
    if (!SetGestureConfig(m_handle, 0, 5, configs, sizeof(GESTURECONFIG)))
        Debug::LogLastError("Gesture Config failed with:", LogLevel::Message);
}

void Window::SetInputHandler(MessageHandler handler)
{
    // Replaces the slot for every Window, since the slots are shared by the process.
    g_inputHandler = std::move(handler);
}

void Window::SetApplicationHandler(MessageHandler handler)
{
    g_applicationHandler = std::move(handler);
}
