#pragma once
// The program's one top-level window: a borderless popup the device renders into, with three
// modes (0 windowed, 1 borderless at desktop size, 2 full screen), a render resolution that
// follows the window size, the monitor's DPI scale and a list of resize callbacks. Its window
// procedure hands messages to two process-wide handlers: the input manager's and the
// application's. Main thread only. Delete the window before the objects whose handlers and
// resize callbacks it holds.

#include <windows.h>

#include "platform/math/XMath.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class Window
{
public:
    using MessageHandler = std::function<void(UINT message, WPARAM wParam, LPARAM lParam)>;
    using ResizeCallback = std::function<void(int& width, int& height)>;

    static constexpr DWORD kPopupStyle = WS_POPUP | WS_VISIBLE;            // 0x90000000
    static constexpr DWORD kOverlappedWindowStyle = WS_OVERLAPPEDWINDOW;   // 0x00CF0000
    static constexpr DWORD kClearOverlappedWindowMask = 0xFF30FFFF;

    // Centred on the desktop; size and resolution as given. A failed class registration or
    // window creation is logged as an error and leaves the handle null.
    Window(int width, int height, const std::string& title, int monitorIndex);
    // At the given position; with `fullscreen` the window switches to mode 2 after creation (on
    // the desktop for a negative monitor index, else on that monitor).
    Window(DirectX::XMINT2 position, DirectX::XMINT2 size, const std::string& title, int monitorIndex, bool fullscreen);
    // At (0, 0); the resolution is (0, 0) until the first size update.
    Window(DirectX::XMINT2 size, const std::string& title, int monitorIndex, bool fullscreen);
    // An empty record without a window.
    Window();
    // Empties the handler slots, destroys the window and unregisters its class.
    ~Window();

    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void Create();
    LRESULT WindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);
    // Dispatches every queued message of this window.
    void PumpMessages();

    // The window answers the registered message kFrameNumberMessage with the number of frames the
    // main loop has finished. A program that drives the game through its window (the end-to-end
    // tests) sends it to wait for a whole frame after the keys it pressed.
    static constexpr const wchar_t* kFrameNumberMessage = L"Zorvat.FrameNumber";
    void SetFrameNumber(uint64_t frame) { m_frameNumber = frame; }

    // Mode switches. Entering mode 1 or 2 from the windowed mode keeps the windowed position and
    // size; leaving either special mode restores them.
    void SetBorderless(bool on);
    void SetFullscreen(bool on);
    void SetFullscreenOnMonitor(int monitorIndex);
    bool IsBorderless() const { return m_mode == 1; }
    bool IsFullscreen() const { return m_mode == 2; }
    int GetMode() const { return m_mode; }
    int GetMonitorIndex() const { return m_monitorIndex; }

    void UpdateSize();
    // UpdateSize, then every resize callback with the resolution (when it follows the window).
    void OnSizeChanged();
    // Returns a handle for RemoveResizeCallback (0 for an empty callable, which is not added).
    int AddResizeCallback(ResizeCallback callback);
    // Withdraws the callback of that handle (objects that die before the window); others keep their order.
    void RemoveResizeCallback(int handle);
    size_t GetResizeCallbackCount() const { return m_resizeCallbacks.size(); }
    void ClearResizeCallbacks();
    // From now on size updates keep the resolution and run no resize callback.
    void DetachResolution() { m_resolutionFollowsWindow = false; }
    // While held, size updates still change the size and resolution but the resize callbacks wait;
    // releasing runs them once with the resolution of that moment when a size update came meanwhile.
    // (The scene load adds to the objects the callbacks reach on a thread of its own.)
    void HoldResizeCallbacks() { m_resizeCallbacksHeld = true; }
    void ReleaseResizeCallbacks();
    bool AreResizeCallbacksHeld() const { return m_resizeCallbacksHeld; }

    DirectX::XMINT2 GetPosition() const { return m_position; }
    DirectX::XMINT2 GetSize() const { return m_size; }
    int GetWidth() const { return m_size.x; }
    int GetHeight() const { return m_size.y; }
    DirectX::XMINT2 GetResolution() const { return m_resolution; }
    int GetResolutionWidth() const { return m_resolution.x; }
    int GetResolutionHeight() const { return m_resolution.y; }
    float GetAspectRatio() const;

    void UpdateDpiScale();
    float GetDpiScale() const { return m_dpiScale; }
    void SetDpiScale(float scale) { m_dpiScale = scale; }
    static int GetProcessDpiAwareness();

    void Activate();
    bool HasFocus() const { return m_hasFocus; }
    // Moves the system cursor to a client point, only while the window has the focus.
    void SetCursorToClientPoint(POINT clientPoint);
    // The screen point at (width * x, height * y) of the window; the cursor moves there while the
    // window has the focus, and the point read back is returned.
    POINT SetCursorToRelativePoint(POINT& screenPoint, DirectX::XMFLOAT2 relative);
    static void HideCursor();

    void Show();
    void Move(DirectX::XMINT2 position);
    void Resize(DirectX::XMINT2 size);
    void SetStyle(LONG style);
    void SetExStyle(LONG exStyle);
    void ToggleStyle(LONG bits);
    void AddFrameStyle();
    static DWORD CombineStyles(DWORD a, DWORD b) { return a | b; }
    static DWORD MaskStyle(DWORD style, DWORD mask) { return style & mask; }

    // Touch gestures: pan (with inertia, one finger, both directions), zoom, rotate, two-finger
    // tap and press-and-tap. A refusal is logged at level 0.
    void ConfigureGestures();

    HWND GetHandle() const { return m_handle; }

    // The process-wide handler slots; an empty callable empties the slot.
    static void SetInputHandler(MessageHandler handler);
    static void SetApplicationHandler(MessageHandler handler);

private:
    static LRESULT CALLBACK StaticWindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);
    void InitFields(DirectX::XMINT2 position, DirectX::XMINT2 size, DirectX::XMINT2 resolution,
                    const std::string& title, int monitorIndex);
    void SaveWindowedPlacement();
    void RestoreWindowedPlacement();
    // Every resize callback with the current resolution, in the order they were added.
    void RunResizeCallbacks();
    // RunResizeCallbacks when the resolution follows the window, or later while they are held.
    void NotifyResolution();
    void ApplyStyleChange();

    int32_t m_monitorIndex = 0;
    float m_dpiScale = 100.0f;
    HWND m_handle = nullptr;
    HINSTANCE m_instance = nullptr;
    DirectX::XMINT2 m_position;
    DirectX::XMINT2 m_size;
    DirectX::XMINT2 m_resolution;
    DirectX::XMINT2 m_savedPosition;
    DirectX::XMINT2 m_savedSize;
    std::wstring m_title;
    int32_t m_mode = 0;
    DWORD m_style = kPopupStyle;
    bool m_inSizeMove = false;
    bool m_hasFocus = false;
    bool m_resolutionFollowsWindow = true;
    bool m_resizeCallbacksHeld = false;
    bool m_resizeCallbacksOwed = false;
    std::vector<ResizeCallback> m_resizeCallbacks;
    std::vector<int> m_resizeCallbackHandles;
    int m_lastResizeCallbackHandle = 0;
    std::wstring m_className = L"Quellograph13";
    bool m_classRegistered = false;
    UINT m_frameNumberMessage = 0;
    uint64_t m_frameNumber = 0;
};
