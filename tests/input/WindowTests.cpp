/*
 * Tests the Win32 window wrapper on a real window. Each fixture test opens a 320×240 popup in mode
 * 0 and fills the two static handler slots with recorders. It then drives the window with
 * SendMessageW, SetWindowPos and the wrapper's own mode switches. Each application-handler call
 * also records the resolution in effect at that moment, so tests can check that the size state
 * changes before the application is told. The later tests cover the window's lifetime, a class
 * name that is already taken, and the monitor list.
 */
#include "core/Monitors.h"
#include "core/Window.h"
#include "tests/input/InputTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// One message as a handler received it, so tests can check that the parameters arrive unchanged.
struct Message
{
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// A real window whose two handler slots record what reaches them.
class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_window = std::make_unique<Window>(320, 240, "Test window", 0);
        ASSERT_NE(m_window->GetHandle(), nullptr);
        // The handler slots are static and these lambdas capture this;
        // DestructionEmptiesTheHandlerSlotsAndFreesTheClass shows that destroying the window
        // empties the slots.
        Window::SetInputHandler([this](UINT m, WPARAM w, LPARAM l) { m_input.push_back({m, w, l}); });
        Window::SetApplicationHandler(
            [this](UINT m, WPARAM w, LPARAM l)
            {
                m_application.push_back({m, w, l});
                // Pushed in the same call as m_application, so index i of both vectors describes
                // the same message.
                m_resolutionSeenByApplication.push_back(m_window->GetResolution());
            });
    }
    // Destroying the window between tests frees the class, so the next SetUp can register it
    // again.
    void TearDown() override { m_window.reset(); }

    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        // SendMessageW runs the window procedure before returning, so the handler vectors are
        // already updated.
        return SendMessageW(m_window->GetHandle(), message, wParam, lParam);
    }
    static size_t Count(const std::vector<Message>& messages, UINT message)
    {
        size_t count = 0;
        for (const Message& m : messages)
            count += m.message == message ? 1 : 0;
        return count;
    }
    RECT WindowRect() const
    {
        RECT rect = {};
        GetWindowRect(m_window->GetHandle(), &rect);
        return rect;
    }
    void ResizeTo(int width, int height)
    {
        // SWP_NOMOVE keeps the position; as the resize tests show, the change reaches the
        // application as WM_SIZE before SetWindowPos returns.
        SetWindowPos(m_window->GetHandle(), nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOMOVE);
    }

    std::unique_ptr<Window> m_window;
    std::vector<Message> m_input;
    std::vector<Message> m_application;
    std::vector<DirectX::XMINT2> m_resolutionSeenByApplication;
};

void ExpectPair(DirectX::XMINT2 actual, int x, int y)
{
    EXPECT_EQ(actual.x, x);
    EXPECT_EQ(actual.y, y);
}
}   // namespace

TEST_F(WindowTest, OpensAVisibleBorderlessPopupCentredOnTheDesktop)
{
    const HWND handle = m_window->GetHandle();
    const LONG style = GetWindowLongW(handle, GWL_STYLE);
    // Of these four bits only popup and visible may be set: no caption and no sizing frame.
    EXPECT_EQ(style & (WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_THICKFRAME), static_cast<LONG>(WS_POPUP | WS_VISIBLE));
    wchar_t text[64] = {};
    GetWindowTextW(handle, text, 64);
    EXPECT_STREQ(text, L"Test window");
    GetClassNameW(handle, text, 64);
    EXPECT_STREQ(text, L"Quellograph13");

    ExpectPair(m_window->GetSize(), 320, 240);
    ExpectPair(m_window->GetResolution(), 320, 240);
    EXPECT_FLOAT_EQ(m_window->GetAspectRatio(), 320.0f / 240.0f);
    const DirectX::XMINT2 desktop = GetDesktopSize();
    const RECT rect = WindowRect();
    // Centred, with the offset truncated: on a 1920-wide desktop, (1920 - 320) · 0.5 = 800.
    EXPECT_EQ(rect.left, static_cast<int>((desktop.x - 320) * 0.5));
    EXPECT_EQ(rect.top, static_cast<int>((desktop.y - 240) * 0.5));
    EXPECT_EQ(m_window->GetMode(), 0);
    // The scale is a percentage; 100 means unscaled.
    EXPECT_FLOAT_EQ(m_window->GetDpiScale(), 100.0f);   // the process is not DPI aware
}

TEST_F(WindowTest, MessagesReachTheirHandlers)
{
    struct Case
    {
        UINT message;
        size_t toInput;
        size_t toApplication;
    };
    // Keyboard and mouse messages reach only the input handler, device and device-mode changes
    // only the application, and activation and close reach both.
    const Case cases[] = {
        {WM_KEYDOWN, 1, 0},      {WM_LBUTTONDOWN, 1, 0},   {WM_MOUSEHWHEEL, 1, 0}, {WM_ACTIVATE, 1, 1},
        {WM_DEVICECHANGE, 0, 1}, {WM_DEVMODECHANGE, 0, 1}, {WM_CLOSE, 1, 1},
    };
    for (const Case& c : cases)
    {
        // The trace prints the numeric message id.
        SCOPED_TRACE(c.message);
        m_input.clear();
        m_application.clear();
        Send(c.message, 0x41, 0x1234);
        EXPECT_EQ(Count(m_input, c.message), c.toInput);
        EXPECT_EQ(Count(m_application, c.message), c.toApplication);
        if (c.toInput)
        {
            // Passed on unchanged.
            EXPECT_EQ(m_input.back().wParam, 0x41u);
            EXPECT_EQ(m_input.back().lParam, 0x1234);
        }
    }
    // The reply to WM_MENUCHAR is MNC_CLOSE in the high word (1 << 16), which closes the menu
    // instead of letting the system beep.
    EXPECT_EQ(Send(WM_MENUCHAR), 0x10000);
}

TEST_F(WindowTest, ClosingOnlyTellsTheHandlersAndKeepsTheWindow)
{
    // Default handling of WM_CLOSE would destroy the window; here it returns 0 and the window
    // lives on.
    EXPECT_EQ(Send(WM_CLOSE), 0);
    EXPECT_EQ(Count(m_input, WM_CLOSE), 1u);
    EXPECT_EQ(Count(m_application, WM_CLOSE), 1u);
    EXPECT_TRUE(IsWindow(m_window->GetHandle()));
}

TEST_F(WindowTest, FocusFollowsActivation)
{
    // WA_INACTIVE clears focus and WA_ACTIVE sets it; WM_SETFOCUS and Activate set it too.
    Send(WM_ACTIVATE, WA_INACTIVE);
    EXPECT_FALSE(m_window->HasFocus());
    Send(WM_ACTIVATE, WA_ACTIVE);
    EXPECT_TRUE(m_window->HasFocus());
    Send(WM_ACTIVATE, WA_INACTIVE);
    Send(WM_SETFOCUS);
    EXPECT_TRUE(m_window->HasFocus());
    m_window->Activate();
    EXPECT_TRUE(m_window->HasFocus());
}

TEST_F(WindowTest, SizeChangesUpdateTheResolutionBeforeTheApplicationHearsOfThem)
{
    std::vector<DirectX::XMINT2> callbackSizes;
    m_window->AddResizeCallback([&](int& width, int& height) { callbackSizes.push_back({width, height}); });
    ResizeTo(500, 260);
    ExpectPair(m_window->GetSize(), 500, 260);
    ExpectPair(m_window->GetResolution(), 500, 260);
    ASSERT_GE(Count(m_application, WM_SIZE), 1u);
    // The application resizes the device from the resolution it sees here.
    for (size_t i = 0; i < m_application.size(); ++i)
    {
        // Indices line up with m_resolutionSeenByApplication, so each WM_SIZE is checked against
        // the resolution in effect when it arrived.
        if (m_application[i].message == WM_SIZE)
            ExpectPair(m_resolutionSeenByApplication[i], 500, 260);
    }
    ASSERT_FALSE(callbackSizes.empty());
    ExpectPair(callbackSizes.back(), 500, 260);
}

TEST_F(WindowTest, SizeMessagesDuringADragWaitForTheDragToEnd)
{
    // Between WM_ENTERSIZEMOVE and WM_EXITSIZEMOVE, size changes are neither passed to the
    // application nor applied to the resolution.
    Send(WM_ENTERSIZEMOVE);
    ResizeTo(400, 300);
    EXPECT_EQ(Count(m_application, WM_SIZE), 0u);
    ExpectPair(m_window->GetResolution(), 320, 240);
    Send(WM_EXITSIZEMOVE);
    // The test sends the final WM_SIZE itself, with the width in the low word and the height in
    // the high word.
    Send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(400, 300));
    EXPECT_EQ(Count(m_application, WM_SIZE), 1u);
    ExpectPair(m_window->GetResolution(), 400, 300);
}

TEST_F(WindowTest, DetachedResolutionStaysAndCallbacksStayQuiet)
{
    int calls = 0;
    m_window->AddResizeCallback([&](int&, int&) { ++calls; });
    // After DetachResolution the window size still follows the window, but the resolution, the
    // callbacks and the application's WM_SIZE do not.
    m_window->DetachResolution();
    m_application.clear();
    ResizeTo(200, 150);
    ExpectPair(m_window->GetSize(), 200, 150);
    ExpectPair(m_window->GetResolution(), 320, 240);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Count(m_application, WM_SIZE), 0u);

    m_window->ClearResizeCallbacks();
    // With the list cleared, a direct OnSizeChanged has nobody to call.
    m_window->OnSizeChanged();
    EXPECT_EQ(calls, 0);
}

TEST_F(WindowTest, HeldResizeCallbacksRunOnceOnReleaseWithTheLatestResolution)
{
    std::vector<DirectX::XMINT2> callbackSizes;
    m_window->AddResizeCallback([&](int& width, int& height) { callbackSizes.push_back({width, height}); });
    // While held, callbacks are owed instead of run; two resizes collapse into one call with the
    // latest resolution, 420×300.
    m_window->HoldResizeCallbacks();
    ResizeTo(500, 260);
    ResizeTo(420, 300);
    ExpectPair(m_window->GetResolution(), 420, 300);
    EXPECT_TRUE(callbackSizes.empty());
    m_window->ReleaseResizeCallbacks();
    ASSERT_EQ(callbackSizes.size(), 1u);
    ExpectPair(callbackSizes[0], 420, 300);

    // Nothing owed: holding and releasing again calls nobody.
    m_window->HoldResizeCallbacks();
    m_window->ReleaseResizeCallbacks();
    EXPECT_EQ(callbackSizes.size(), 1u);
}

TEST_F(WindowTest, BorderlessCoversTheDesktopAndGivesTheWindowBack)
{
    const RECT windowed = WindowRect();
    const DirectX::XMINT2 desktop = GetDesktopSize();
    // Borderless covers the desktop from x 0, and leaving it restores the rectangle saved on the
    // way in.
    m_window->SetBorderless(true);
    EXPECT_TRUE(m_window->IsBorderless());
    ExpectPair(m_window->GetSize(), desktop.x, desktop.y);
    ExpectPair(m_window->GetResolution(), desktop.x, desktop.y);
    RECT rect = WindowRect();
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.right, desktop.x);

    m_window->SetBorderless(false);
    EXPECT_EQ(m_window->GetMode(), 0);
    rect = WindowRect();
    EXPECT_EQ(rect.left, windowed.left);
    EXPECT_EQ(rect.top, windowed.top);
    ExpectPair(m_window->GetSize(), 320, 240);
    ExpectPair(m_window->GetResolution(), 320, 240);
}

TEST_F(WindowTest, FullScreenTellsTheApplicationWithoutMovingTheWindow)
{
    const RECT windowed = WindowRect();
    const DirectX::XMINT2 desktop = GetDesktopSize();
    m_application.clear();
    // Fullscreen switches the resolution to the desktop and sends the application one WM_SIZE with
    // wParam 0 (SIZE_RESTORED), but leaves the window rectangle where it was.
    m_window->SetFullscreen(true);
    EXPECT_TRUE(m_window->IsFullscreen());
    ExpectPair(m_window->GetResolution(), desktop.x, desktop.y);
    ASSERT_EQ(m_application.size(), 1u);
    EXPECT_EQ(m_application[0].message, static_cast<UINT>(WM_SIZE));
    EXPECT_EQ(m_application[0].wParam, 0u);
    EXPECT_EQ(WindowRect().right, windowed.right);

    m_window->SetFullscreen(false);
    EXPECT_EQ(m_window->GetMode(), 0);
    EXPECT_EQ(m_application.size(), 2u);
    ExpectPair(m_window->GetSize(), 320, 240);
    // Leaving fullscreen sends a second WM_SIZE, and the application sees 320×240 again.
    ExpectPair(m_resolutionSeenByApplication.back(), 320, 240);

    // While the user drags, the switch only changes the fields.
    Send(WM_ENTERSIZEMOVE);
    // During a drag only the mode flag changes; no WM_SIZE goes out.
    m_window->SetFullscreen(true);
    EXPECT_TRUE(m_window->IsFullscreen());
    EXPECT_EQ(m_application.size(), 2u);
    Send(WM_EXITSIZEMOVE);
}

TEST_F(WindowTest, SwitchingBetweenSpecialModesKeepsTheWindowedPlacement)
{
    // The placement saved on entering the first special mode must survive a switch straight from
    // one special mode to the other.
    const RECT windowed = WindowRect();
    // F8 then F7 then F7 then F8, as the application toggles them.
    m_window->SetBorderless(!m_window->IsBorderless());
    m_window->SetFullscreen(!m_window->IsFullscreen());
    EXPECT_TRUE(m_window->IsFullscreen());
    m_window->SetFullscreen(!m_window->IsFullscreen());
    EXPECT_EQ(m_window->GetMode(), 0);
    ExpectPair(m_window->GetSize(), 320, 240);

    m_window->SetFullscreen(true);
    m_window->SetBorderless(true);
    m_window->SetBorderless(false);
    EXPECT_EQ(m_window->GetMode(), 0);
    const RECT rect = WindowRect();
    // Back in windowed mode: same left edge and the original 320×240 outer size.
    EXPECT_EQ(rect.left, windowed.left);
    EXPECT_EQ(rect.right - rect.left, 320);
    EXPECT_EQ(rect.bottom - rect.top, 240);

    // Leaving a mode the window is not in changes nothing.
    m_window->SetBorderless(false);
    m_window->SetFullscreen(false);
    ExpectPair(m_window->GetSize(), 320, 240);
    EXPECT_EQ(WindowRect().left, windowed.left);
}

TEST_F(WindowTest, FullScreenOnAMonitorPastTheLastMeasuresTheLast)
{
    const int count = EnumerateMonitors();
    ASSERT_GE(count, 1);
    const MonitorInfo last = GetMonitor(count - 1);
    // An index past the end is clamped to the last monitor, and the window then covers that
    // monitor's rectangle exactly.
    m_window->SetFullscreenOnMonitor(count + 5);
    EXPECT_TRUE(m_window->IsFullscreen());
    EXPECT_EQ(m_window->GetMonitorIndex(), count - 1);
    ExpectPair(m_window->GetSize(), last.width, last.height);
    ExpectPair(m_window->GetResolution(), last.width, last.height);
    const RECT rect = WindowRect();
    EXPECT_EQ(rect.left, last.left);
    EXPECT_EQ(rect.right, last.right);
}

TEST_F(WindowTest, PumpingDispatchesQueuedMessages)
{
    // PostMessageW only queues the message; nothing reaches the handler until PumpMessages
    // dispatches it.
    PostMessageW(m_window->GetHandle(), WM_KEYDOWN, 0x42, 0);
    EXPECT_EQ(Count(m_input, WM_KEYDOWN), 0u);
    m_window->PumpMessages();
    EXPECT_EQ(Count(m_input, WM_KEYDOWN), 1u);
}

TEST_F(WindowTest, StyleChangesReachTheWindow)
{
    // AddFrameStyle sets WS_CAPTION, and ToggleStyle clears it again.
    m_window->AddFrameStyle();
    EXPECT_EQ(GetWindowLongW(m_window->GetHandle(), GWL_STYLE) & WS_CAPTION, static_cast<LONG>(WS_CAPTION));
    m_window->ToggleStyle(WS_CAPTION);
    EXPECT_EQ(GetWindowLongW(m_window->GetHandle(), GWL_STYLE) & WS_CAPTION, 0);
    // Masking the combined popup and overlapped-window styles with kClearOverlappedWindowMask
    // leaves WS_POPUP alone.
    EXPECT_EQ(
        Window::MaskStyle(Window::CombineStyles(WS_POPUP, WS_OVERLAPPEDWINDOW), Window::kClearOverlappedWindowMask),
        static_cast<DWORD>(WS_POPUP));
}

TEST(WindowLifetime, DestructionEmptiesTheHandlerSlotsAndFreesTheClass)
{
    int calls = 0;
    {
        Window window(100, 80, "first", 0);
        // Set while the first window exists; its destruction must empty the slot, otherwise the
        // second window's WM_KEYDOWN would raise calls.
        Window::SetInputHandler([&](UINT, WPARAM, LPARAM) { ++calls; });
    }
    // A second window can register the class again; the old handler is gone.
    Window second(100, 80, "second", 0);
    ASSERT_NE(second.GetHandle(), nullptr);
    SendMessageW(second.GetHandle(), WM_KEYDOWN, 0x41, 0);
    EXPECT_EQ(calls, 0);
}

TEST(WindowLifetime, FullScreenConstructorsAndTheEmptyWindow)
{
    const DirectX::XMINT2 desktop = GetDesktopSize();
    {
        // With monitor -1 and fullscreen on, the resolution is the whole desktop, not the
        // requested 200×100.
        Window onDesktop({10, 10}, {200, 100}, "full", -1, true);
        EXPECT_TRUE(onDesktop.IsFullscreen());
        ExpectPair(onDesktop.GetResolution(), desktop.x, desktop.y);
    }
    {
        Window atOrigin({200, 100}, "windowed", 0, false);
        EXPECT_EQ(atOrigin.GetMode(), 0);
        ExpectPair(atOrigin.GetSize(), 200, 100);   // measured by the first size update
    }
    // A default-constructed Window creates no native window.
    Window empty;
    EXPECT_EQ(empty.GetHandle(), nullptr);
}

TEST_F(LoggedTest, WindowWhoseClassIsTakenReportsAnError)
{
    WNDCLASSEXW taken = {};
    taken.cbSize = sizeof(taken);
    taken.lpfnWndProc = DefWindowProcW;
    taken.hInstance = GetModuleHandleW(nullptr);
    taken.lpszClassName = L"Quellograph13";
    // Registering the name first makes the Window's own class registration fail.
    ASSERT_NE(RegisterClassExW(&taken), 0);
    const int errors = Debug::GetErrorCount();
    {
        Window window(100, 80, "blocked", 0);
        EXPECT_EQ(window.GetHandle(), nullptr);
        // Exactly one error is counted per failed window.
        EXPECT_EQ(Debug::GetErrorCount(), errors + 1);
    }
    EXPECT_EQ(CountOf(ErrorLog(), " Error: Failed to create Window Class"), 1u);
    // The failed window left the class it did not register alone.
    EXPECT_TRUE(UnregisterClassW(L"Quellograph13", GetModuleHandleW(nullptr)));
}

TEST(Monitors, ListDescribesTheAttachedDisplays)
{
    const int count = EnumerateMonitors();
    ASSERT_GE(count, 1);
    EXPECT_EQ(GetMonitorListSize(), count);
    EXPECT_FALSE(IsMonitorListEmpty());
    const RECT bounds = GetMonitorBounds();
    for (int i = 0; i < count; ++i)
    {
        const MonitorInfo& monitor = GetMonitorRecord(i);
        EXPECT_EQ(monitor.width, monitor.right - monitor.left);
        EXPECT_EQ(monitor.height, monitor.bottom - monitor.top);
        // A monitor counts as primary exactly when its top-left corner is the desktop origin.
        EXPECT_EQ(monitor.primary, monitor.left == 0 && monitor.top == 0);
        EXPECT_LE(bounds.left, monitor.left);
        EXPECT_GE(bounds.right, monitor.right);
    }
    // GetMonitor clamps an index past the end to the last monitor.
    EXPECT_EQ(GetMonitor(count + 3).right, GetMonitor(count - 1).right);
    int width = 0, height = 0;
    // GetDesktopSize also fills width and height; the height equals the desktop rectangle's
    // bottom, so the desktop starts at y 0.
    const DirectX::XMINT2 desktop = GetDesktopSize(width, height);
    EXPECT_EQ(width, desktop.x);
    EXPECT_EQ(height, GetDesktopRect().bottom);
}
