#include "core/InputManager.h"
#include "core/Window.h"
#include "core/XBoxController.h"
#include "tests/input/InputTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace
{
// An input manager on a real window; input arrives as window messages through the window
// procedure.
class InputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_window = std::make_unique<Window>(320, 240, "Input test", 0);
        ASSERT_NE(m_window->GetHandle(), nullptr);
        m_input = std::make_unique<InputManager>(m_window.get());
    }
    void TearDown() override
    {
        // The window goes first: it holds the manager's handler and resize callback.
        m_window.reset();
        m_input.reset();
    }

    void Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        SendMessageW(m_window->GetHandle(), message, wParam, lParam);
    }
    void KeyDown(WPARAM virtualKey, bool repeat = false)
    {
        // Bit 30 of lParam marks an auto-repeat of a held key.
        Send(WM_KEYDOWN, virtualKey, repeat ? (1 << 30) | 1 : 1);
    }
    void KeyUp(WPARAM virtualKey) { Send(WM_KEYUP, virtualKey, (3u << 30) | 1); }
    void Press(WPARAM virtualKey)
    {
        KeyDown(virtualKey);
        KeyUp(virtualKey);
    }
    float Axis(const char* name) const { return m_input->GetAxis(name); }
    // A window of another test process may take the activation at any message; the frame's
    // update reads the cursor only while the window has the focus.
    void FocusedUpdate()
    {
        m_window->Activate();
        m_input->Update();
    }

    std::unique_ptr<Window> m_window;
    std::unique_ptr<InputManager> m_input;
};

POINT ClientToScreenPoint(HWND window, int x, int y)
{
    POINT point = {x, y};
    ClientToScreen(window, &point);
    return point;
}
}   // namespace

TEST(InputKeys, VirtualKeysTranslateToEngineCodes)
{
    struct Case
    {
        uint64_t virtualKey;
        int32_t code;
    };
    const Case cases[] = {
        {'0', 0},
        {'9', 9},
        {'A', 10},
        {'Z', 35},
        {VK_OEM_PLUS, 36},
        {VK_OEM_2, 37},
        {VK_OEM_PERIOD, 38},
        {VK_OEM_COMMA, 39},
        {VK_OEM_7, 40},
        {VK_OEM_3, 41},
        {VK_OEM_1, 42},
        {VK_OEM_MINUS, 43},
        {VK_OEM_5, 44},
        {VK_UP, 45},
        {VK_DOWN, 46},
        {VK_LEFT, 47},
        {VK_RIGHT, 48},
        {VK_NUMPAD1, 49},
        {VK_NUMPAD9, 57},
        {VK_NUMPAD0, 58},
        {VK_ADD, 59},
        {VK_SUBTRACT, 60},
        {0x1E, 61},
        {VK_MULTIPLY, 62},
        {VK_DIVIDE, 63},
        {VK_DECIMAL, 64},
        {VK_NEXT, 65},
        {VK_PRIOR, 66},
        {VK_HOME, 67},
        {VK_END, 68},
        {VK_INSERT, 69},
        {VK_DELETE, 70},
        {VK_BACK, 71},
        {VK_RETURN, 72},
        {VK_SHIFT, 73},
        {VK_CAPITAL, 74},
        {VK_RCONTROL, 75},
        {VK_LCONTROL, 76},
        {VK_CONTROL, 77},
        {VK_RMENU, 78},
        {VK_LMENU, 79},
        {VK_F1, 81},
        {VK_F5, 85},
        {VK_F7, 87},
        {VK_F8, 88},
        {VK_F12, 92},
        {VK_SPACE, 93},
        {VK_TAB, 94},
        {VK_LWIN, 95},
        {VK_RWIN, 96},
        {VK_ESCAPE, 97},
        {VK_MENU, 101},
        {VK_LSHIFT, 101},
        {VK_RSHIFT, 101},
        {VK_SEPARATOR, 101},
        {VK_NUMLOCK, 101},
        {VK_OEM_4, 101},
        {VK_OEM_6, 101},
        {VK_F13, 101},
        {0x07, 101},
        {0xDF, 101},
        {0x1234, 101},
        {0, 101},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InputManager::TranslateVirtualKey(c.virtualKey), c.code) << "virtual key " << c.virtualKey;
}

TEST(InputKeys, KeysCarryTheirText)
{
    struct Case
    {
        int32_t code;
        const wchar_t* text;
    };
    const Case cases[] = {
        {0, L"0"},  {9, L"9"},       {10, L"a"},      {35, L"z"},      {36, L"+"},  {37, L"-"},  {38, L"."},
        {39, L","}, {40, L"\u00e4"}, {41, L"\u00f6"}, {42, L"\u00fc"}, {43, L"?"},  {44, L"#"},  {45, L"?"},
        {49, L"1"}, {57, L"9"},      {58, L"0"},      {59, L"+"},      {60, L"-"},  {61, L"\n"}, {62, L"*"},
        {63, L"/"}, {64, L"."},      {65, L"?"},      {71, L"!"},      {72, L"\n"}, {73, L"?"},  {93, L" "},
        {97, L"?"}, {101, L"?"},     {102, L"?"},     {108, L"?"},     {-1, L"?"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InputManager::KeyText(c.code), c.text) << "code " << c.code;
}

TEST_F(InputTest, KeyMessagesSetStateAndRunCallbacksInOrder)
{
    std::vector<std::string> calls;
    m_input->AddKeyDownCallback(EngineKey::AnyKey, [&] { calls.push_back("any down"); });
    m_input->AddKeyDownCallback(EngineKey::A, [&] { calls.push_back("a down 1"); });
    m_input->AddKeyDownCallback(EngineKey::A, [&] { calls.push_back("a down 2"); });
    m_input->AddKeyUpCallback(EngineKey::A, [&] { calls.push_back("a up"); });
    m_input->AddKeyUpCallback(EngineKey::AnyKey, [&] { calls.push_back("any up"); });

    KeyDown('A');
    EXPECT_TRUE(m_input->IsKeyDown(EngineKey::A));
    KeyDown('A', true);   // held: the repeat is a full key-down again
    KeyUp('A');
    EXPECT_FALSE(m_input->IsKeyDown(EngineKey::A));
    const std::vector<std::string> expected = {"a down 1", "a down 2", "any down", "a down 1",
                                               "a down 2", "any down", "a up",     "any up"};
    EXPECT_EQ(calls, expected);

    calls.clear();
    Press('B');
    EXPECT_EQ(calls, (std::vector<std::string>{"any down", "any up"}));
}

TEST_F(InputTest, ReleasingOneKeyKeepsTheOthersAndCodesHaveTheirOwnBits)
{
    KeyDown('W');
    KeyDown(VK_DECIMAL);
    KeyDown('0');
    KeyDown(VK_ESCAPE);
    KeyUp(VK_DECIMAL);
    EXPECT_TRUE(m_input->IsKeyDown(EngineKey::W));
    EXPECT_TRUE(m_input->IsKeyDown(EngineKey::Digit0));
    EXPECT_TRUE(m_input->IsKeyDown(EngineKey::Escape));
    EXPECT_FALSE(m_input->IsKeyDown(EngineKey::Decimal));
    KeyUp('0');
    EXPECT_FALSE(m_input->IsKeyDown(EngineKey::Digit0));
    EXPECT_TRUE(m_input->IsKeyDown(EngineKey::Escape));   // code 97 lives in the second word
    EXPECT_FALSE(m_input->IsKeyDown(200));
    EXPECT_FALSE(m_input->IsKeyDown(-3));
}

TEST_F(InputTest, AxesFollowTheLastKeyOfEitherDirection)
{
    KeyDown('D');
    EXPECT_EQ(Axis("Horizontal"), 1.0f);
    KeyDown('A');
    EXPECT_EQ(Axis("Horizontal"), -1.0f);
    KeyUp('A');   // D is still held, but the axis rests
    EXPECT_EQ(Axis("Horizontal"), 0.0f);
    KeyDown('W');
    EXPECT_EQ(m_input->GetAxisValue(InputManager::AxisVertical), 1.0f);
    KeyDown('S');
    EXPECT_EQ(m_input->GetAxisValue(InputManager::AxisVertical), -1.0f);
    KeyDown(VK_SPACE);
    EXPECT_EQ(Axis("Jump"), 1.0f);
    KeyUp(VK_SPACE);
    EXPECT_EQ(Axis("Jump"), 0.0f);
}

TEST_F(InputTest, SideIndependentModifiersAndAlt)
{
    KeyDown(VK_SHIFT);
    EXPECT_TRUE(m_input->IsKeyDown(EngineKey::Shift));
    EXPECT_EQ(Axis("Run"), 1.0f);
    KeyDown(VK_CONTROL);
    EXPECT_TRUE(m_input->IsKeyDown(EngineKey::Control));
    EXPECT_EQ(Axis("Duck"), 0.0f);   // "Duck" listens to the left Ctrl code only

    // Alt arrives as VK_MENU through the system key messages and is the unmapped key.
    Send(WM_SYSKEYDOWN, VK_MENU, 1 << 29);
    EXPECT_TRUE(m_input->IsKeyDown(EngineKey::Unmapped));
    EXPECT_EQ(Axis("MouseWheel"), 1.0f);
    for (const char* name : {"Fire1", "Fire2", "Fire3", "Jump", "Duck", "Run"})
        EXPECT_EQ(Axis(name), -1.0f) << name;
    Send(WM_SYSKEYUP, VK_MENU, (3u << 30) | (1 << 29));
    for (const char* name : {"MouseWheel", "Fire1", "Fire2", "Fire3", "Jump", "Duck", "Run"})
        EXPECT_EQ(Axis(name), 0.0f) << name;
}

TEST_F(InputTest, MouseButtonsAreKeysToo)
{
    struct Case
    {
        UINT down, up;
        int32_t code;
        const char* axis;
    };
    const Case cases[] = {
        {WM_LBUTTONDOWN, WM_LBUTTONUP, EngineKey::MouseLeft, "Fire1"},
        {WM_RBUTTONDOWN, WM_RBUTTONUP, EngineKey::MouseRight, "Fire2"},
        {WM_MBUTTONDOWN, WM_MBUTTONUP, EngineKey::MouseMiddle, "Fire3"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.axis);
        int downs = 0, ups = 0;
        m_input->AddKeyDownCallback(c.code, [&] { ++downs; });
        m_input->AddKeyUpCallback(c.code, [&] { ++ups; });
        Send(c.down, MK_LBUTTON, MAKELPARAM(10, 10));
        EXPECT_TRUE(m_input->IsKeyDown(c.code));
        EXPECT_EQ(Axis(c.axis), 1.0f);
        Send(c.up, 0, MAKELPARAM(10, 10));
        EXPECT_FALSE(m_input->IsKeyDown(c.code));
        EXPECT_EQ(Axis(c.axis), 0.0f);
        EXPECT_EQ(downs, 1);
        EXPECT_EQ(ups, 1);
    }
}

TEST_F(InputTest, HorizontalWheelAccumulatesAndReportsItsDirection)
{
    std::vector<int> directions;
    m_input->AddMouseWheelCallback([&](int direction) { directions.push_back(direction); });
    Send(WM_MOUSEHWHEEL, MAKEWPARAM(0, 240));
    Send(WM_MOUSEHWHEEL, MAKEWPARAM(0, 60));   // less than a notch counts as 1
    Send(WM_MOUSEHWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)));
    Send(WM_MOUSEWHEEL, MAKEWPARAM(0, 120));   // the vertical wheel is not read
    EXPECT_EQ(directions, (std::vector<int>{0, 1, 1}));
    EXPECT_EQ(Axis("MouseWheel"), 180.0f);
    // Only a release of the unmapped key rests the wheel axis.
    Send(WM_SYSKEYUP, VK_MENU, 0);
    EXPECT_EQ(Axis("MouseWheel"), 0.0f);
}

TEST_F(InputTest, TypedTextIsTheTextOfTheLastFramesKeys)
{
    struct Case
    {
        const char* name;
        std::vector<WPARAM> keys;
        const wchar_t* text;
    };
    const Case cases[] = {
        {"backspace after letters erases", {'A', 'B', VK_BACK}, L"a"},
        {"backspace alone is a mark", {VK_BACK}, L"!"},
        {"a second backspace takes back the mark", {VK_BACK, VK_BACK}, L""},
        {"enter has no text", {'A', VK_RETURN}, L"a"},
        {"digits, numpad and signs", {'1', VK_NUMPAD2, VK_OEM_PERIOD, VK_ADD, VK_SPACE, VK_OEM_7}, L"12.+ \u00e4"},
        {"keys without text are skipped", {VK_SHIFT, 'Q', VK_F1, VK_MENU}, L"q"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_input->Update();   // a frame without keys
        for (WPARAM key : c.keys)
            Press(key);
        EXPECT_EQ(m_input->GetTypedText(), L"");   // still the current frame
        m_input->Update();
        EXPECT_EQ(m_input->GetTypedText(), c.text);
    }
    m_input->Update();
    EXPECT_EQ(m_input->GetTypedText(), L"");

    // A held key repeats its text.
    KeyDown('X');
    KeyDown('X', true);
    KeyDown('X', true);
    KeyUp('X');
    m_input->Update();
    EXPECT_EQ(m_input->GetTypedText(), L"xxx");
}

// A reader that takes its text from a key's callback gets the keys pressed before that key, this
// frame's too, and each key only once, whether it reads again in the same frame or after updates.
TEST_F(InputTest, TakenTextHoldsEveryKeyOnceInTheOrderPressed)
{
    m_input->Update();
    uint64_t position = m_input->GetKeyCount();
    Press('Q');   // before the reader's place: never its text
    position = m_input->GetKeyCount();
    std::wstring atEnter;
    m_input->AddKeyUpCallback(EngineKey::Return, [&] { atEnter = m_input->TakeTypedText(position); });

    Press('A');
    Press('B');
    Press(VK_BACK);
    Press('C');
    Press(VK_RETURN);
    EXPECT_EQ(atEnter, L"ac");   // the keys of this frame up to Enter, none of them read yet
    Press('D');
    EXPECT_EQ(m_input->TakeTypedText(position), L"d");
    EXPECT_EQ(m_input->TakeTypedText(position), L"");

    // After the update the frame's keys are the last frame's: those taken are not given again.
    Press(VK_BACK);
    m_input->Update();
    EXPECT_EQ(m_input->GetTypedText(), L"qac");   // the whole frame, as the frame's readers see it
    EXPECT_EQ(m_input->TakeTypedText(position), L"!");
    Press('E');
    m_input->Update();
    Press('F');
    EXPECT_EQ(m_input->TakeTypedText(position), L"ef");

    // A reader that has not read for longer gets the last frame's keys and this one's.
    Press('G');
    m_input->Update();
    m_input->Update();
    Press('H');
    Press('I');
    m_input->Update();
    Press('J');
    EXPECT_EQ(m_input->TakeTypedText(position), L"hij");
    EXPECT_EQ(position, m_input->GetKeyCount());
}

TEST_F(InputTest, MouseMovementIsReadFromTheCursorWhileTracked)
{
    CursorLock cursor;
    const HWND handle = m_window->GetHandle();
    m_window->Activate();
    POINT start = ClientToScreenPoint(handle, 100, 60);
    SetCursorPos(start.x, start.y);
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(100, 60));   // starts tracking from where the cursor is
    EXPECT_EQ(m_input->GetRelativeMousePosition().x, 100.0f / 320.0f);
    EXPECT_EQ(m_input->GetRelativeMousePosition().y, 60.0f / 240.0f);

    POINT moved = ClientToScreenPoint(handle, 132, 36);
    SetCursorPos(moved.x, moved.y);
    FocusedUpdate();
    EXPECT_EQ(m_input->GetMousePosition().x, 132);
    EXPECT_EQ(m_input->GetMousePosition().y, 36);
    EXPECT_EQ(m_input->GetMouseDelta().x, 32);
    EXPECT_EQ(m_input->GetMouseDelta().y, -24);
    EXPECT_FLOAT_EQ(m_input->GetMouseDeltaFloat().x, 32.0f);
    EXPECT_FLOAT_EQ(m_input->GetRelativeMouseMovement().x, 32.0f / 320.0f);
    EXPECT_FLOAT_EQ(m_input->GetRelativeMouseMovement().y, -24.0f / 240.0f);

    // Without a further move the movement goes back to zero, the delta stays.
    FocusedUpdate();
    EXPECT_FLOAT_EQ(m_input->GetRelativeMouseMovement().x, 0.0f);
    EXPECT_EQ(m_input->GetMouseDelta().x, 32);

    // Leaving the window stops the tracking: the cursor is no longer read, and the movement of
    // the frame before is not repeated.
    POINT further = ClientToScreenPoint(handle, 148, 36);
    SetCursorPos(further.x, further.y);
    FocusedUpdate();
    EXPECT_FLOAT_EQ(m_input->GetRelativeMouseMovement().x, 16.0f / 320.0f);
    Send(WM_MOUSELEAVE);
    POINT away = ClientToScreenPoint(handle, 5, 5);
    SetCursorPos(away.x, away.y);
    FocusedUpdate();
    EXPECT_EQ(m_input->GetMousePosition().x, 148);
    EXPECT_FLOAT_EQ(m_input->GetRelativeMouseMovement().x, 0.0f);

    // Losing the focus stops it as well.
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    POINT back = ClientToScreenPoint(handle, 25, 5);
    SetCursorPos(back.x, back.y);
    FocusedUpdate();
    EXPECT_EQ(m_input->GetMousePosition().x, 25);
    EXPECT_FLOAT_EQ(m_input->GetRelativeMouseMovement().x, 20.0f / 320.0f);
    Send(WM_ACTIVATE, WA_INACTIVE);
    POINT elsewhere = ClientToScreenPoint(handle, 50, 50);
    SetCursorPos(elsewhere.x, elsewhere.y);
    m_input->Update();
    EXPECT_EQ(m_input->GetMousePosition().x, 25);
    EXPECT_FLOAT_EQ(m_input->GetRelativeMouseMovement().x, 0.0f);
    EXPECT_FLOAT_EQ(m_input->GetRelativeMouseMovement().y, 0.0f);
}

TEST_F(InputTest, CaughtMouseReturnsToTheMiddleEveryFrame)
{
    CursorLock cursor;
    const HWND handle = m_window->GetHandle();
    m_window->Activate();
    m_input->SetCatchMouse(true);
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(1, 1));
    FocusedUpdate();
    POINT point = {};
    GetCursorPos(&point);
    ScreenToClient(handle, &point);
    EXPECT_EQ(point.x, 160);
    EXPECT_EQ(point.y, 120);

    // Each frame reports the movement away from the middle, then recentres.
    POINT moved = ClientToScreenPoint(handle, 170, 100);
    SetCursorPos(moved.x, moved.y);
    FocusedUpdate();
    EXPECT_EQ(m_input->GetMouseDelta().x, 10);
    EXPECT_EQ(m_input->GetMouseDelta().y, -20);
    EXPECT_FLOAT_EQ(m_input->GetRelativeMouseMovement().x, 10.0f / 320.0f);
    EXPECT_EQ(m_input->GetMousePosition().x, 160);
    EXPECT_FLOAT_EQ(m_input->GetRelativeMousePosition().x, 0.5f);
}

TEST_F(InputTest, CallbacksCanChangeTheirOwnListWhileItRuns)
{
    int first = 0, second = 0, third = 0, added = 0;
    InputManager::KeyCallback* secondHandle = nullptr;
    InputManager::KeyCallback* firstHandle = nullptr;
    firstHandle = m_input->AddKeyDownCallback(EngineKey::E,
                                              [&]
                                              {
                                                  ++first;
                                                  // Removes itself and the next one, and adds a new one for the same
                                                  // key and another.
                                                  m_input->RemoveKeyDownCallback(EngineKey::E, firstHandle);
                                                  m_input->RemoveKeyDownCallback(EngineKey::E, secondHandle);
                                                  m_input->AddKeyDownCallback(EngineKey::E, [&] { ++added; });
                                                  m_input->AddKeyDownCallback(EngineKey::F12, [&] { ++added; });
                                              });
    secondHandle = m_input->AddKeyDownCallback(EngineKey::E, [&] { ++second; });
    m_input->AddKeyDownCallback(EngineKey::E, [&] { ++third; });

    KeyDown('E');
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);   // removed before its turn
    EXPECT_EQ(third, 1);
    EXPECT_EQ(added, 0);   // added during the run: from the next press on

    KeyDown('E');
    EXPECT_EQ(first, 1);
    EXPECT_EQ(third, 2);
    EXPECT_EQ(added, 1);
    KeyDown(VK_F12);
    EXPECT_EQ(added, 2);
}

TEST_F(InputTest, RemovedCallbacksStopAndUnknownOnesAreIgnored)
{
    int calls = 0;
    InputManager::KeyCallback* handle = m_input->AddKeyUpCallback(EngineKey::Tab, [&] { ++calls; });
    Press(VK_TAB);
    m_input->RemoveKeyUpCallback(EngineKey::Tab, handle);
    Press(VK_TAB);
    EXPECT_EQ(calls, 1);
    // Never registered, never pressed, or a handle of another list: nothing happens.
    m_input->RemoveKeyDownCallback(EngineKey::Insert, handle);
    m_input->RemoveKeyUpCallback(EngineKey::Tab, handle);
    m_input->RemoveKeyUpCallback(EngineKey::Tab, nullptr);
    EXPECT_EQ(m_input->GetAxis("NoSuchAxis"), 0.0f);
    EXPECT_EQ(m_input->GetAxisValue(99), 0.0f);
    EXPECT_EQ(m_input->GetAxisValue(-1), 0.0f);
}

TEST_F(InputTest, EmptyCallbackIsKeptButNeverCalled)
{
    int calls = 0;
    InputManager::KeyCallback* empty = m_input->AddKeyDownCallback(EngineKey::Q, nullptr);
    m_input->AddKeyDownCallback(EngineKey::Q, [&] { ++calls; });
    ASSERT_NE(empty, nullptr);
    KeyDown('Q');
    EXPECT_EQ(calls, 1);
    m_input->RemoveKeyDownCallback(EngineKey::Q, empty);
    KeyDown('Q');
    EXPECT_EQ(calls, 2);
}

TEST_F(InputTest, RebindingAnAxisReleasesItsOldKeys)
{
    m_input->AddAxis(InputManager::AxisHorizontal, EngineKey::Right, EngineKey::Left);
    KeyDown('D');
    EXPECT_EQ(Axis("Horizontal"), 0.0f);
    KeyDown(VK_LEFT);
    EXPECT_EQ(Axis("Horizontal"), -1.0f);
    KeyUp('D');
    EXPECT_EQ(Axis("Horizontal"), -1.0f);   // D no longer rests it

    // The wheel axis is bound twice to the unmapped key; rebinding drops both entries.
    m_input->AddAxis(InputManager::AxisMouseWheel, EngineKey::PageUp, EngineKey::PageDown);
    Send(WM_SYSKEYDOWN, VK_MENU, 0);
    EXPECT_EQ(Axis("MouseWheel"), 0.0f);
    KeyDown(VK_NEXT);
    EXPECT_EQ(Axis("MouseWheel"), -1.0f);

    // A named axis of its own, and an index past the built-in ones gets no name.
    const int index = m_input->AddNamedAxis("Lean", EngineKey::E, EngineKey::Q);
    EXPECT_EQ(index, InputManager::BuiltInAxisCount);
    KeyDown('Q');
    EXPECT_EQ(Axis("Lean"), -1.0f);
    m_input->AddAxis(index, EngineKey::Z, EngineKey::Unmapped);
    KeyDown('E');
    EXPECT_EQ(m_input->GetAxisValue(index), 0.0f);
    KeyDown('Z');
    EXPECT_EQ(m_input->GetAxisValue(index), 1.0f);
}

TEST_F(InputTest, CallbacksRegisteredFromAnotherThreadWhileKeysAreDispatched)
{
    // The scene load registers callbacks on its own thread while the main thread handles keys.
    constexpr int kCallbacks = 2000;
    std::atomic<int> calls{0};
    std::atomic<bool> done{false};
    std::vector<InputManager::KeyCallback*> handles(kCallbacks);
    std::thread loader(
        [&]
        {
            for (int i = 0; i < kCallbacks; ++i)
            {
                const int32_t code = i % 2 == 0 ? EngineKey::Space : EngineKey::A + (i % 26);
                handles[static_cast<size_t>(i)] = m_input->AddKeyDownCallback(code, [&calls] { ++calls; });
            }
            done = true;
        });
    int presses = 0;
    while (!done || presses < 200)
    {
        KeyDown(presses % 2 == 0 ? VK_SPACE : 'A' + (presses % 26));
        ++presses;
    }
    loader.join();

    // Every callback is in place once the loader is done: one Space press runs all of its own.
    calls = 0;
    KeyDown(VK_SPACE);
    EXPECT_EQ(calls.load(), kCallbacks / 2);
    for (int i = 0; i < kCallbacks; i += 2)
        m_input->RemoveKeyDownCallback(EngineKey::Space, handles[static_cast<size_t>(i)]);
    calls = 0;
    KeyDown(VK_SPACE);
    EXPECT_EQ(calls.load(), 0);
}

TEST_F(InputTest, PadComesFromTheXboxControllerList)
{
    GameIO::XBoxController::ClearAll();
    GameIO::XBoxController::SetXInputFunctions([](DWORD index, XINPUT_STATE*) -> DWORD
                                               { return index == 2 ? ERROR_SUCCESS : ERROR_DEVICE_NOT_CONNECTED; },
                                               [](DWORD, XINPUT_VIBRATION*) -> DWORD { return ERROR_SUCCESS; });
    std::shared_ptr<GameIO::XBoxController> pad = m_input->GetXBoxController();
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->userIndex, 2u);
    GameIO::XBoxController::ClearAll();
    GameIO::XBoxController::SetXInputFunctions(nullptr, nullptr);
}
