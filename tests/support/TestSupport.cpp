/*
 * Builds paths into the source tree and a scratch area, makes a bare Win32 window, and counts
 * substring occurrences for the tests.
 */
#include "tests/support/TestSupport.h"

#include <filesystem>

#include "core/Configuration.h"

std::string TestDataPath(const std::string& relative)
{
    return std::string(ENGINE_SOURCE_DIR) + "/tests/data/" + relative;
}

std::wstring GameShaderFolder()
{
    return StringToWString(std::string(ENGINE_SOURCE_DIR) + "/out/game/Data/Shaders/");
}

std::string MakeScratchFolder(const std::string& name)
{
    std::filesystem::path folder = std::filesystem::current_path() / "scratch" / name;
    // Errors are ignored, so a folder that cannot be removed or made still yields its path.
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    std::filesystem::create_directories(folder, error);
    return folder.string();
}

namespace
{
LRESULT CALLBACK TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}
}   // namespace

HWND CreateTestWindow(int width, int height)
{
    static const wchar_t* kClassName = L"EngineTestWindow";
    // Holds true after a successful registration, so the class is registered once per process, and
    // a failure is tried again on the next call.
    static bool registered = false;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (!registered)
    {
        WNDCLASSEXW windowClass = {};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = TestWindowProc;
        windowClass.hInstance = instance;
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.lpszClassName = kClassName;
        registered = RegisterClassExW(&windowClass) != 0;
    }
    RECT rect = {0, 0, width, height};
    // Grows the rectangle by frame and caption so the client area, not the outer window, is width
    // by height.
    AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
    return CreateWindowExW(0, kClassName, L"Engine test", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                           rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, instance, nullptr);
}

size_t CountOccurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    // Searching again one past each hit counts overlapping matches: "aa" in "aaa" gives 2.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}
