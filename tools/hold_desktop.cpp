// Keeps Wine's desktop in use for as long as a test run lasts. Wine closes its desktop process a
// while after the last program that used it ended; the next program with a window then starts it
// again, and the new desktop process inherits that program's output pipe, so CTest waits for that
// test until the desktop closes once more, often a minute or two. Started once before the tests
// with its streams detached, this program holds the desktop open; the test script ends it.

#include <windows.h>

int main()
{
    // A hidden window ties the process to the desktop without ever taking the focus.
    HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"hold_desktop", WS_POPUP, 0, 0, 1, 1, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window)
        return 1;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        DispatchMessageW(&message);
    return 0;
}
