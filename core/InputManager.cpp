/*
 * Turns window messages into key state bits, axis values, key and wheel callbacks, typed text and
 * per-frame mouse movement. OnWindowMessage feeds OnKeyDown and OnKeyUp, which set the key bits,
 * run the callbacks and move every axis that m_keyToAxes lists for the key. Update, called once
 * per frame, rolls the frame key lists, works out the cursor deltas and polls the pad; readers
 * then see that frame's values. Key callbacks are stored under a mutex and dispatched from a
 * snapshot, so they may be added or removed from another thread or from inside a callback.
 */
#include "core/InputManager.h"

#include "core/Debug.h"
#include "core/Window.h"
#include "core/XBoxController.h"

#include <array>
#include <utility>

namespace
{
// Indexed like kBuiltInBindings: entry i names the axis that the constructor creates at index i.
const char* const kBuiltInAxisNames[InputManager::BuiltInAxisCount] = {
    "MouseWheel", "Horizontal", "Vertical", "Fire1", "Fire2", "Fire3", "Jump", "Duck", "Run"};

struct BuiltInBinding
{
    int32_t positive;
    int32_t negative;
};
// MouseWheel has no keys; its value comes only from wheel messages.
constexpr BuiltInBinding kBuiltInBindings[InputManager::BuiltInAxisCount] = {
    {EngineKey::Unmapped, EngineKey::Unmapped},
    {EngineKey::D, EngineKey::A},
    {EngineKey::W, EngineKey::S},
    {EngineKey::MouseLeft, EngineKey::Unmapped},
    {EngineKey::MouseRight, EngineKey::Unmapped},
    {EngineKey::MouseMiddle, EngineKey::Unmapped},
    {EngineKey::Space, EngineKey::Unmapped},
    {EngineKey::LeftControl, EngineKey::Unmapped},
    {EngineKey::Shift, EngineKey::Unmapped}};

// Size of the key-state bit set, held in 64-bit words: codes 0 to 127 fit in two words.
constexpr int kKeyStateBits = 128;
// Wheel delta of one notch, the unit the wheel messages use.
constexpr int kWheelNotch = 120;

// Virtual key to engine code; every key not listed is the unmapped key.
std::array<int32_t, 256> BuildKeyTable()
{
    // Every slot starts unmapped, so a virtual key with no entry below translates to
    // EngineKey::Unmapped.
    std::array<int32_t, 256> table;
    table.fill(EngineKey::Unmapped);
    // The digit and letter virtual keys equal their ASCII codes; both loops need the engine's
    // digit and letter codes to be consecutive.
    for (int i = 0; i < 10; ++i)
        table[0x30 + i] = EngineKey::Digit0 + i;
    for (int i = 0; i < 26; ++i)
        table[0x41 + i] = EngineKey::A + i;
    table[VK_OEM_PLUS] = EngineKey::Plus;
    table[VK_OEM_2] = EngineKey::Oem2;
    table[VK_OEM_PERIOD] = EngineKey::Period;
    table[VK_OEM_COMMA] = EngineKey::Comma;
    table[VK_OEM_7] = EngineKey::Oem7;
    table[VK_OEM_3] = EngineKey::Oem3;
    table[VK_OEM_1] = EngineKey::Oem1;
    table[VK_OEM_MINUS] = EngineKey::Minus;
    table[VK_OEM_5] = EngineKey::Oem5;
    table[VK_UP] = EngineKey::Up;
    table[VK_DOWN] = EngineKey::Down;
    table[VK_LEFT] = EngineKey::Left;
    table[VK_RIGHT] = EngineKey::Right;
    // NUMPAD1 to NUMPAD9 map in one run, so NUMPAD0 is set on its own below.
    for (int i = 0; i < 9; ++i)
        table[VK_NUMPAD1 + i] = EngineKey::Numpad1 + i;
    table[VK_NUMPAD0] = EngineKey::Numpad0;
    table[VK_ADD] = EngineKey::Add;
    table[VK_SUBTRACT] = EngineKey::Subtract;
    table[0x1E] = EngineKey::LineFeed;
    table[VK_MULTIPLY] = EngineKey::Multiply;
    table[VK_DIVIDE] = EngineKey::Divide;
    table[VK_DECIMAL] = EngineKey::Decimal;
    table[VK_NEXT] = EngineKey::PageDown;
    table[VK_PRIOR] = EngineKey::PageUp;
    table[VK_HOME] = EngineKey::Home;
    table[VK_END] = EngineKey::End;
    table[VK_INSERT] = EngineKey::Insert;
    table[VK_DELETE] = EngineKey::Delete;
    table[VK_BACK] = EngineKey::Backspace;
    table[VK_RETURN] = EngineKey::Return;
    table[VK_SHIFT] = EngineKey::Shift;
    table[VK_CAPITAL] = EngineKey::CapsLock;
    table[VK_RCONTROL] = EngineKey::RightControl;
    table[VK_LCONTROL] = EngineKey::LeftControl;
    table[VK_CONTROL] = EngineKey::Control;
    table[VK_RMENU] = EngineKey::RightAlt;
    table[VK_LMENU] = EngineKey::LeftAlt;
    for (int i = 0; i < 12; ++i)
        table[VK_F1 + i] = EngineKey::F1 + i;
    table[VK_SPACE] = EngineKey::Space;
    table[VK_TAB] = EngineKey::Tab;
    table[VK_LWIN] = EngineKey::LeftWindows;
    table[VK_RWIN] = EngineKey::RightWindows;
    table[VK_ESCAPE] = EngineKey::Escape;
    return table;
}

// A code outside this range has no state bit: IsKeyDown reports false, but its callbacks and axes
// still run.
bool IsValidCode(int32_t code)
{
    return code >= 0 && code < kKeyStateBits;
}
}   // namespace

// The built-in axes are added while the axis list is still empty, so each lands at its own index,
// which matches kBuiltInAxisNames.
InputManager::InputManager(Window* window) : m_window(window)
{
    for (int i = 0; i < BuiltInAxisCount; ++i)
        AddAxis(i, kBuiltInBindings[i].positive, kBuiltInBindings[i].negative);

    if (m_window)
        m_window->AddResizeCallback([this](int&, int&) { OnResize(); });
    // The handler and the resize callback both capture this.
    Window::SetInputHandler([this](UINT message, WPARAM wParam, LPARAM lParam)
                            { OnWindowMessage(message, static_cast<uint64_t>(wParam), static_cast<int64_t>(lParam)); });

    RAWINPUTDEVICE devices[2] = {};
    devices[0].usUsagePage = 1;
    devices[0].usUsage = 5;   // game pad
    devices[1].usUsagePage = 1;
    devices[1].usUsage = 4;   // joystick
    // A refused registration is only logged; keyboard and mouse input still work.
    if (!RegisterRawInputDevices(devices, 2, sizeof(RAWINPUTDEVICE)))
        Debug::LogError("Failed to register GamePad or Joystick", LogLevel::Message);
}

InputManager::~InputManager() = default;

void InputManager::OnWindowMessage(uint32_t message, uint64_t wParam, int64_t lParam)
{
    switch (message)
    {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        OnKeyDown(TranslateVirtualKey(wParam));
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        OnKeyUp(TranslateVirtualKey(wParam));
        break;
    case WM_LBUTTONDOWN:
        OnKeyDown(EngineKey::MouseLeft);
        break;
    case WM_LBUTTONUP:
        OnKeyUp(EngineKey::MouseLeft);
        break;
    case WM_RBUTTONDOWN:
        OnKeyDown(EngineKey::MouseRight);
        break;
    case WM_RBUTTONUP:
        OnKeyUp(EngineKey::MouseRight);
        break;
    case WM_MBUTTONDOWN:
        OnKeyDown(EngineKey::MouseMiddle);
        break;
    case WM_MBUTTONUP:
        OnKeyUp(EngineKey::MouseMiddle);
        break;
    case WM_MOUSEHWHEEL:
    {
        // The high word is a signed delta, so casting through int16_t keeps downward steps
        // negative.
        const int delta = static_cast<int16_t>(HIWORD(wParam));
        // Raw deltas add up: two notches upward give 240.
        m_axes[AxisMouseWheel].value += static_cast<float>(delta);
        // Any step that is not a whole notch upward counts as downward.
        const int direction = delta / kWheelNotch > 0 ? 0 : 1;
        // Examples: 120 gives 120/120 = 1 and direction 0; 60 gives 0 and direction 1; -120 gives
        // direction 1.
        for (size_t i = 0; i < m_mouseWheelCallbacks.size(); ++i)
            m_mouseWheelCallbacks[i](direction);
        break;
    }
    case WM_MOUSEMOVE:
        // The first move after the cursor came back resets the reference, so the jump from where
        // it left does not count as movement.
        if (!m_cursorTracked)
        {
            m_cursorTracked = true;
            ResetMouseTracking();
        }
        break;
    case WM_MOUSELEAVE:
    case WM_NCMOUSELEAVE:
        m_cursorTracked = false;
        break;
    case WM_ACTIVATE:
        // A non-zero wParam is an activation; the reset drops any movement made while another
        // window had the focus.
        if (wParam != 0)
            ResetMouseTracking();
        break;
    default:
        break;
    }
}

int32_t InputManager::TranslateVirtualKey(uint64_t virtualKey)
{
    // Built once on first use; values of 256 and above are unmapped.
    static const std::array<int32_t, 256> table = BuildKeyTable();
    return virtualKey < table.size() ? table[static_cast<size_t>(virtualKey)] : EngineKey::Unmapped;
}

std::wstring InputManager::KeyText(int32_t code)
{
    if (code >= EngineKey::Digit0 && code <= EngineKey::Digit0 + 9)
        return std::wstring(1, static_cast<wchar_t>(L'0' + code));
    if (code >= EngineKey::A && code <= EngineKey::Z)
        return std::wstring(1, static_cast<wchar_t>(L'a' + (code - EngineKey::A)));
    if (code >= EngineKey::Numpad1 && code <= EngineKey::Numpad1 + 8)
        return std::wstring(1, static_cast<wchar_t>(L'1' + (code - EngineKey::Numpad1)));
    switch (code)
    {
    case EngineKey::Plus:
    case EngineKey::Add:
        return L"+";
    case EngineKey::Oem2:
    case EngineKey::Subtract:
        return L"-";
    case EngineKey::Period:
    case EngineKey::Decimal:
        return L".";
    case EngineKey::Comma:
        return L",";
    case EngineKey::Oem7:
        return L"\u00e4";
    case EngineKey::Oem3:
        return L"\u00f6";
    case EngineKey::Oem1:
        return L"\u00fc";
    case EngineKey::Oem5:
        return L"#";
    case EngineKey::Numpad0:
        return L"0";
    case EngineKey::LineFeed:
    case EngineKey::Return:
        return L"\n";
    case EngineKey::Multiply:
        return L"*";
    case EngineKey::Divide:
        return L"/";
    case EngineKey::Backspace:
        // Backspace has no text of its own; "!" tells AppendTypedKey to erase a character.
        return L"!";
    case EngineKey::Space:
        return L" ";
    default:
        // "?" marks a key with no text, which typed text skips.
        return L"?";
    }
}

void InputManager::OnKeyDown(int32_t code)
{
    // Example: code 70 sets bit 6 of word 1.
    if (IsValidCode(code))
        m_keyState[code / 64] |= uint64_t(1) << (code % 64);
    RunCallbacks(m_keyDownCallbacks, code);
    const auto bound = m_keyToAxes.find(code);
    if (bound != m_keyToAxes.end())
    {
        // The last key pressed wins: holding D then pressing A sets Horizontal to -1. A key bound
        // to both ends of one axis gives 1.
        for (int index : bound->second)
            m_axes[static_cast<size_t>(index)].value =
                m_axes[static_cast<size_t>(index)].positiveKey == code ? 1.0f : -1.0f;
    }
    // Each key-down message is recorded, unmapped codes too, so the typed-text count matches
    // m_keyCount.
    m_currentFrameKeys.push_back(code);
    ++m_keyCount;
}

void InputManager::OnKeyUp(int32_t code)
{
    if (IsValidCode(code))
        m_keyState[code / 64] &= ~(uint64_t(1) << (code % 64));
    RunCallbacks(m_keyUpCallbacks, code);
    const auto bound = m_keyToAxes.find(code);
    if (bound != m_keyToAxes.end())
    {
        // Releasing either key of an axis sets it to 0, whatever the state of the other key.
        for (int index : bound->second)
            m_axes[static_cast<size_t>(index)].value = 0.0f;
    }
}

void InputManager::RunCallbacks(CallbackMap& map, int32_t code)
{
    std::vector<StoredCallback*>* snapshot = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_callbackMutex);
        // One snapshot per nesting level: a callback that causes another key event fills the next
        // level and leaves this one intact.
        const size_t level = static_cast<size_t>(m_dispatchDepth++);
        if (m_dispatchSnapshots.size() <= level)
            m_dispatchSnapshots.emplace_back();
        snapshot = &m_dispatchSnapshots[level];
        snapshot->clear();
        // The key's own list first, then the lists that run for every key.
        for (int32_t listCode : {code, static_cast<int32_t>(EngineKey::AnyKey)})
        {
            const auto found = map.find(listCode);
            if (found == map.end())
                continue;
            for (const auto& stored : found->second)
                snapshot->push_back(stored.get());
        }
    }

    // Outside the lock, so that a callback may add or remove callbacks, and so that the loading
    // thread never waits for game code.
    for (StoredCallback* stored : *snapshot)
    {
        // Skips callbacks that an earlier callback of this dispatch removed, and the empty ones
        // kept by AddCallback.
        if (!stored->removed.load(std::memory_order_acquire) && stored->function)
            stored->function();
    }

    std::lock_guard<std::mutex> lock(m_callbackMutex);
    // Callbacks removed during dispatch are freed only when the outermost dispatch ends, once no
    // snapshot can point at them.
    if (--m_dispatchDepth == 0)
        m_retiredCallbacks.clear();
}

InputManager::KeyCallback* InputManager::AddCallback(CallbackMap& map, int32_t code, KeyCallback&& callback)
{
    // The empty callback is still stored, and its handle is valid for removal.
    if (!callback)
        Debug::LogError("Empty key callback for key code " + std::to_string(code) + " will never run", LogLevel::Message);
    // Heap storage keeps the handle and snapshot pointers valid when the list grows or reorders.
    auto stored = std::make_unique<StoredCallback>();
    stored->function = std::move(callback);
    KeyCallback* handle = &stored->function;
    std::lock_guard<std::mutex> lock(m_callbackMutex);
    map[code].push_back(std::move(stored));
    return handle;
}

void InputManager::RemoveCallback(CallbackMap& map, int32_t code, KeyCallback* handle)
{
    std::lock_guard<std::mutex> lock(m_callbackMutex);
    // The handle must be removed under the code and list it was added to; a handle not found there
    // changes nothing.
    const auto found = map.find(code);
    if (found == map.end())
        return;
    CallbackList& list = found->second;
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (&list[i]->function != handle)
            continue;
        list[i]->removed.store(true, std::memory_order_release);
        // A dispatch in progress may still hold it in its snapshot: keep it until that ends.
        if (m_dispatchDepth > 0)
            m_retiredCallbacks.push_back(std::move(list[i]));
        // Moves the last entry into the gap, so the order of the remaining callbacks changes.
        list[i] = std::move(list.back());
        list.pop_back();
        return;
    }
}

InputManager::KeyCallback* InputManager::AddKeyDownCallback(int32_t code, KeyCallback callback)
{
    return AddCallback(m_keyDownCallbacks, code, std::move(callback));
}

InputManager::KeyCallback* InputManager::AddKeyUpCallback(int32_t code, KeyCallback callback)
{
    return AddCallback(m_keyUpCallbacks, code, std::move(callback));
}

void InputManager::RemoveKeyDownCallback(int32_t code, KeyCallback* handle)
{
    RemoveCallback(m_keyDownCallbacks, code, handle);
}

void InputManager::RemoveKeyUpCallback(int32_t code, KeyCallback* handle)
{
    RemoveCallback(m_keyUpCallbacks, code, handle);
}

void InputManager::AddMouseWheelCallback(MouseWheelCallback callback)
{
    // Empty callbacks are dropped; wheel callbacks cannot be removed and are not guarded by the
    // mutex.
    if (callback)
        m_mouseWheelCallbacks.push_back(std::move(callback));
}

void InputManager::BindAxis(int index)
{
    const Axis& axis = m_axes[static_cast<size_t>(index)];
    // Both keys are listed, so either one moves the axis in OnKeyDown and OnKeyUp.
    m_keyToAxes[axis.positiveKey].push_back(index);
    m_keyToAxes[axis.negativeKey].push_back(index);
    // A later axis with the same name takes over the name for GetAxis.
    m_axisNames[axis.name] = index;
}

void InputManager::UnbindAxis(int index)
{
    // One entry per binding: an axis with the same key on both ends is listed twice.
    const Axis& axis = m_axes[static_cast<size_t>(index)];
    // The key is visited once per end, so an axis with one key on both ends loses both of its
    // entries.
    for (int32_t key : {axis.positiveKey, axis.negativeKey})
    {
        const auto bound = m_keyToAxes.find(key);
        if (bound == m_keyToAxes.end())
            continue;
        std::vector<int>& indices = bound->second;
        for (size_t i = 0; i < indices.size(); ++i)
        {
            if (indices[i] == index)
            {
                indices.erase(indices.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
    }
}

void InputManager::AddAxis(int index, int32_t positiveKey, int32_t negativeKey)
{
    // Negative indices are ignored without a log.
    if (index < 0)
        return;
    Axis axis;
    // The name follows the requested index: a new axis past the built-in range gets an empty name.
    axis.name = index < BuiltInAxisCount ? kBuiltInAxisNames[index] : "";
    axis.positiveKey = positiveKey;
    axis.negativeKey = negativeKey;
    if (static_cast<size_t>(index) < m_axes.size())
    {
        // Rebinding: the previous keys no longer move this axis.
        UnbindAxis(index);
        m_axes[static_cast<size_t>(index)] = axis;
    }
    else
    {
        // An index past the end is not kept: with 9 axes, AddAxis(20) stores the axis at index 9.
        m_axes.push_back(axis);
        index = static_cast<int>(m_axes.size()) - 1;
    }
    // UnbindAxis leaves the name map as it is; this points the new name at the index.
    BindAxis(index);
}

int InputManager::AddNamedAxis(const std::string& name, int32_t positiveKey, int32_t negativeKey)
{
    Axis axis;
    axis.name = name;
    axis.positiveKey = positiveKey;
    axis.negativeKey = negativeKey;
    // Always a new axis, even if the name or keys repeat; the returned index works with
    // GetAxisValue.
    m_axes.push_back(axis);
    const int index = static_cast<int>(m_axes.size()) - 1;
    BindAxis(index);
    return index;
}

float InputManager::GetAxis(const std::string& name) const
{
    const auto found = m_axisNames.find(name);
    if (found == m_axisNames.end())
    {
        // An unknown name logs each call and reads as 0.
        Debug::LogError("No input axis named '" + name + "'", LogLevel::Message);
        return 0.0f;
    }
    return m_axes[static_cast<size_t>(found->second)].value;
}

float InputManager::GetAxisValue(int index) const
{
    // An out-of-range index reads as 0 without a log.
    if (index < 0 || static_cast<size_t>(index) >= m_axes.size())
        return 0.0f;
    return m_axes[static_cast<size_t>(index)].value;
}

bool InputManager::IsKeyDown(int32_t code) const
{
    if (!IsValidCode(code))
        return false;
    return (m_keyState[code / 64] >> (code % 64)) & 1u;
}

DirectX::XMFLOAT2 InputManager::GetMouseDeltaFloat() const
{
    // Pixel movement since the reference position, as worked out by the last Update.
    return {static_cast<float>(m_pixelDelta.x), static_cast<float>(m_pixelDelta.y)};
}

bool InputManager::ReadCursorInClient(POINT& point) const
{
    if (!GetCursorPos(&point))
        return false;
    // Without a window the point stays in screen coordinates.
    if (m_window)
        ScreenToClient(m_window->GetHandle(), &point);
    return true;
}

DirectX::XMFLOAT2 InputManager::ToRelative(POINT point) const
{
    // A window without width or height (minimised) reports 0 rather than an infinity.
    const int width = m_window ? m_window->GetWidth() : 0;
    const int height = m_window ? m_window->GetHeight() : 0;
    // Example: x = 400 in an 800-pixel-wide client area gives 0.5; points outside the client area
    // go below 0 or above 1.
    return {width != 0 ? static_cast<float>(point.x) / static_cast<float>(width) : 0.0f,
            height != 0 ? static_cast<float>(point.y) / static_cast<float>(height) : 0.0f};
}

void InputManager::ResetMouseTracking()
{
    POINT point = {0, 0};
    ReadCursorInClient(point);
    // The reference moves to the cursor, so the next Update measures from here.
    m_referencePosition = {point.x, point.y};
    m_pixelDelta = {0, 0};
    m_relativePosition = ToRelative(point);
    m_relativeMovement = {0.0f, 0.0f};
}

void InputManager::OnResize()
{
    if (!m_cursorTracked)
        return;
    POINT point = {0, 0};
    ReadCursorInClient(point);
    // The cursor has not moved, but its fraction of the new size has; without this the next Update
    // would report the change as movement.
    m_relativePosition = ToRelative(point);
}

void InputManager::SetCursorRelative(float relativeX, float relativeY)
{
    if (!m_window)
        return;
    POINT point = {static_cast<LONG>(m_window->GetWidth() * relativeX),
                   static_cast<LONG>(m_window->GetHeight() * relativeY)};
    ClientToScreen(m_window->GetHandle(), &point);
    // Without the focus the cursor is not moved, and the computed point is stored as if it were.
    if (m_window->HasFocus())
    {
        SetCursorPos(point.x, point.y);
        // Reads the position back, since the system may have placed the cursor somewhere else.
        GetCursorPos(&point);
    }
    ScreenToClient(m_window->GetHandle(), &point);
    m_cursorPosition = {point.x, point.y};
    // The next pixel delta is measured from this point.
    m_referencePosition = m_cursorPosition;
    m_relativePosition = ToRelative(point);
}

void InputManager::Update()
{
    // Movement is per frame: a frame that does not read the cursor (it left the window, or the
    // window lost the focus) moved nothing.
    m_relativeMovement = {0.0f, 0.0f};
    // Only a tracked cursor in the focused window is read; otherwise m_cursorPosition keeps its
    // last value.
    if (m_cursorTracked && m_window && m_window->HasFocus())
    {
        POINT point = {0, 0};
        if (ReadCursorInClient(point))
        {
            m_cursorPosition = {point.x, point.y};
            const DirectX::XMFLOAT2 relative = ToRelative(point);
            m_relativeMovement = {relative.x - m_relativePosition.x, relative.y - m_relativePosition.y};
            m_relativePosition = relative;
        }
    }
    // Example: reference (400, 300) and cursor (410, 295) give (10, -5). This is computed before
    // any recentring, which would move the reference.
    m_pixelDelta = {m_cursorPosition.x - m_referencePosition.x, m_cursorPosition.y - m_referencePosition.y};
    // Recentring resets the reference each frame, so the pixel delta becomes the movement away
    // from the centre in one frame.
    if (m_catchMouse)
        SetCursorRelative(0.5f, 0.5f);
    // Swap keeps both lists' storage: no allocation per frame.
    std::swap(m_lastFrameKeys, m_currentFrameKeys);
    // m_lastFrameKeys now holds the keys pressed since the previous Update, which GetTypedText
    // reads.
    m_currentFrameKeys.clear();
    // The one poll of the frame: whoever reads the pad (walking, looking, the skills, Start)
    // compares this reading with the last one, whatever the player is doing. While no pad is
    // listed, GetFirst scans the slots again, so a pad plugged in later is picked up.
    m_pad = GameIO::XBoxController::GetFirst();
    if (m_pad)
        m_pad->Update();
    // From now on GetXBoxController returns this frame's reading instead of scanning.
    m_padPolled = true;
}

namespace
{
// Adds one key's text: Backspace takes back the last character, or is kept as a "!" that asks the
// reader to erase one; keys without text and line feeds add nothing.
void AppendTypedKey(std::wstring& text, int32_t code)
{
    const std::wstring keyText = InputManager::KeyText(code);
    // Example: keys a, Backspace, Backspace give "a", then "", then "!".
    if (keyText == L"!")
    {
        if (text.empty())
            text += L"!";
        else
            text.pop_back();
    }
    else if (keyText != L"?" && keyText != L"\n")
    {
        text += keyText;
    }
}
}   // namespace

std::wstring InputManager::GetTypedText() const
{
    std::wstring text;
    for (int32_t code : m_lastFrameKeys)
        AppendTypedKey(text, code);
    return text;
}

std::wstring InputManager::TakeTypedText(uint64_t& position) const
{
    std::wstring text;
    // The two frames' keys are the last of all pressed so far.
    uint64_t index = m_keyCount - m_currentFrameKeys.size() - m_lastFrameKeys.size();
    for (const std::vector<int32_t>* keys : {&m_lastFrameKeys, &m_currentFrameKeys})
        for (int32_t code : *keys)
            if (index++ >= position)
                AppendTypedKey(text, code);
    // Example: with 10 keys in all, 3 last-frame and 2 current-frame keys are numbered 5 to 9;
    // position 7 adds keys 7, 8 and 9 and becomes 10. Keys older than the last frame that were
    // never taken are lost.
    position = m_keyCount;
    return text;
}

std::shared_ptr<GameIO::XBoxController> InputManager::GetXBoxController() const
{
    // Before the first Update, the slots are scanned on each call.
    return m_padPolled ? m_pad : GameIO::XBoxController::GetFirst();
}
