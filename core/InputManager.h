#pragma once
// Turns the window's keyboard and mouse messages into engine input: a pressed bit per engine key
// code, named axes, key-down and key-up callback lists per code, the keys of the last frame and
// their text, and the mouse position and movement in pixels and relative to the window size.
// Messages, Update and the readers belong to the main thread; key callbacks may also be added or
// removed from another thread (the scene load) while the main thread dispatches keys.

#include <windows.h>

#include "platform/math/XMath.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class Window;

namespace GameIO
{
class XBoxController;
}

// Engine key codes: the input vocabulary of bindings and of configuration entries that name a key.
struct EngineKey
{
    enum : int32_t
    {
        Digit0 = 0,
        Digit1 = 1,
        Digit2 = 2,
        Digit3 = 3,
        Digit4 = 4,
        Digit5 = 5,
        Digit6 = 6,
        Digit7 = 7,
        Digit8 = 8,
        Digit9 = 9,
        A = 10,
        B = 11,
        C = 12,
        D = 13,
        E = 14,
        F = 15,
        G = 16,
        H = 17,
        I = 18,
        J = 19,
        K = 20,
        L = 21,
        M = 22,
        N = 23,
        O = 24,
        P = 25,
        Q = 26,
        R = 27,
        S = 28,
        T = 29,
        U = 30,
        V = 31,
        W = 32,
        X = 33,
        Y = 34,
        Z = 35,
        Plus = 36,
        Oem2 = 37,
        Period = 38,
        Comma = 39,
        Oem7 = 40,
        Oem3 = 41,
        Oem1 = 42,
        Minus = 43,
        Oem5 = 44,
        Up = 45,
        Down = 46,
        Left = 47,
        Right = 48,
        Numpad1 = 49,
        Numpad2 = 50,
        Numpad3 = 51,
        Numpad4 = 52,
        Numpad5 = 53,
        Numpad6 = 54,
        Numpad7 = 55,
        Numpad8 = 56,
        Numpad9 = 57,
        Numpad0 = 58,
        Add = 59,
        Subtract = 60,
        LineFeed = 61,
        Multiply = 62,
        Divide = 63,
        Decimal = 64,
        PageDown = 65,
        PageUp = 66,
        Home = 67,
        End = 68,
        Insert = 69,
        Delete = 70,
        Backspace = 71,
        Return = 72,
        Shift = 73,
        CapsLock = 74,
        RightControl = 75,
        LeftControl = 76,
        Control = 77,
        RightAlt = 78,
        LeftAlt = 79,
        F1 = 81,
        F2 = 82,
        F3 = 83,
        F4 = 84,
        F5 = 85,
        F6 = 86,
        F7 = 87,
        F8 = 88,
        F9 = 89,
        F10 = 90,
        F11 = 91,
        F12 = 92,
        Space = 93,
        Tab = 94,
        LeftWindows = 95,
        RightWindows = 96,
        Escape = 97,
        Unmapped = 101,   // every other virtual key
        MouseLeft = 102,
        MouseRight = 103,
        MouseMiddle = 104,
        AnyKey = 108,   // key of the callback lists that run for every key; no key has it
    };
};

class InputManager
{
public:
    using KeyCallback = std::function<void()>;
    using MouseWheelCallback = std::function<void(int)>;

    struct Axis
    {
        std::string name;
        int32_t positiveKey = EngineKey::Unmapped;
        int32_t negativeKey = EngineKey::Unmapped;
        float value = 0.0f;
    };

    // Indices of the built-in axes.
    enum BuiltInAxis : int
    {
        AxisMouseWheel = 0,
        AxisHorizontal,
        AxisVertical,
        AxisFire1,
        AxisFire2,
        AxisFire3,
        AxisJump,
        AxisDuck,
        AxisRun,
        BuiltInAxisCount
    };

    // Creates the nine built-in axes, takes the window's input-handler slot and a resize callback
    // (the window must be deleted first, or outlive this manager), and registers the process for
    // game-pad and joystick raw input.
    explicit InputManager(Window* window);
    ~InputManager();

    InputManager(const InputManager&) = delete;
    InputManager& operator=(const InputManager&) = delete;

    void OnWindowMessage(uint32_t message, uint64_t wParam, int64_t lParam);

    static int32_t TranslateVirtualKey(uint64_t virtualKey);
    // The key's typed text; "?" for a key without text.
    static std::wstring KeyText(int32_t code);

    void OnKeyDown(int32_t code);
    void OnKeyUp(int32_t code);

    // The returned handle identifies the stored copy of the callback. A callback added while the
    // key's list runs first runs at the next press; one removed while it runs is not called again.
    KeyCallback* AddKeyDownCallback(int32_t code, KeyCallback callback);
    KeyCallback* AddKeyUpCallback(int32_t code, KeyCallback callback);
    // Deletes the callback; an unknown code or handle changes nothing. List order is not kept.
    void RemoveKeyDownCallback(int32_t code, KeyCallback* handle);
    void RemoveKeyUpCallback(int32_t code, KeyCallback* handle);
    void AddMouseWheelCallback(MouseWheelCallback callback);

    // Binds a built-in axis (index 0-8 takes its built-in name, higher ones the empty name): an
    // index below the axis count replaces that axis and unbinds its previous keys.
    void AddAxis(int index, int32_t positiveKey, int32_t negativeKey);
    // Appends a named axis; returns its index.
    int AddNamedAxis(const std::string& name, int32_t positiveKey, int32_t negativeKey);
    // 0 (logged) for a name that is no axis.
    float GetAxis(const std::string& name) const;
    // 0 for an index that is no axis.
    float GetAxisValue(int index) const;
    bool IsKeyDown(int32_t code) const;

    DirectX::XMINT2 GetMousePosition() const { return m_cursorPosition; }
    DirectX::XMINT2 GetMouseDelta() const { return m_pixelDelta; }
    DirectX::XMFLOAT2 GetMouseDeltaFloat() const;
    DirectX::XMFLOAT2 GetRelativeMousePosition() const { return m_relativePosition; }
    DirectX::XMFLOAT2 GetRelativeMouseMovement() const { return m_relativeMovement; }

    // While set, every Update puts the cursor back into the middle of the window.
    void SetCatchMouse(bool catchMouse) { m_catchMouse = catchMouse; }
    void SetCursorRelative(float relativeX, float relativeY);

    // Once per frame, after the time update; also polls the first connected pad, so that every
    // reader of the frame sees the same fresh pad state (and a pad plugged in later is found).
    void Update();
    // The text of the keys of the last frame; a leading "!" asks to erase one character.
    std::wstring GetTypedText() const;
    // How many keys have been pressed so far: a place in the stream of typed keys.
    uint64_t GetKeyCount() const { return m_keyCount; }
    // The text, folded as GetTypedText folds it, of the keys pressed from `position` up to now
    // (this frame's keys so far included, none from before the last frame), and moves `position`
    // past them. A reader that takes its text this way, from the frame's update or from a key's
    // callback, gets every key once and in the order it was pressed.
    std::wstring TakeTypedText(uint64_t& position) const;
    // The pad the last Update polled (the first connected one), or empty; before the first Update,
    // the first connected pad. Readers never poll it themselves.
    std::shared_ptr<GameIO::XBoxController> GetXBoxController() const;

private:
    struct StoredCallback
    {
        KeyCallback function;
        std::atomic<bool> removed{false};
    };
    using CallbackList = std::vector<std::unique_ptr<StoredCallback>>;
    using CallbackMap = std::map<int32_t, CallbackList>;

    KeyCallback* AddCallback(CallbackMap& map, int32_t code, KeyCallback&& callback);
    void RemoveCallback(CallbackMap& map, int32_t code, KeyCallback* handle);
    void RunCallbacks(CallbackMap& map, int32_t code);
    void BindAxis(int index);
    void UnbindAxis(int index);
    void ResetMouseTracking();
    void OnResize();
    bool ReadCursorInClient(POINT& point) const;
    DirectX::XMFLOAT2 ToRelative(POINT point) const;

    Window* m_window;
    bool m_catchMouse = false;
    bool m_cursorTracked = false;
    uint64_t m_keyState[2] = {0, 0};
    DirectX::XMINT2 m_cursorPosition;
    DirectX::XMINT2 m_referencePosition;
    DirectX::XMINT2 m_pixelDelta;
    DirectX::XMFLOAT2 m_relativePosition;
    DirectX::XMFLOAT2 m_relativeMovement;
    std::vector<int32_t> m_lastFrameKeys;
    std::vector<int32_t> m_currentFrameKeys;
    uint64_t m_keyCount = 0;   // keys pressed since the manager was made: the current frame's are the last
    std::vector<Axis> m_axes;
    std::map<int32_t, std::vector<int>> m_keyToAxes;
    std::map<std::string, int> m_axisNames;
    std::vector<MouseWheelCallback> m_mouseWheelCallbacks;
    // The pad of this frame, polled once by Update.
    std::shared_ptr<GameIO::XBoxController> m_pad;
    bool m_padPolled = false;

    // The callback maps are shared with the loading thread; m_callbackMutex guards them, the
    // dispatch bookkeeping and the retired list. Callbacks run outside the lock, from a snapshot,
    // and a callback removed during a dispatch is kept alive until the dispatch ends.
    std::mutex m_callbackMutex;
    CallbackMap m_keyUpCallbacks;
    CallbackMap m_keyDownCallbacks;
    int m_dispatchDepth = 0;
    std::deque<std::vector<StoredCallback*>> m_dispatchSnapshots;   // one per nesting level
    std::vector<std::unique_ptr<StoredCallback>> m_retiredCallbacks;
};
