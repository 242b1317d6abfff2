// Waits until the game's window has finished a number of frames of its scene:
//
//     wait_for_frame.exe <window title> <frames> <time-out in seconds>
//
// The game's window answers its frame-number message with the frames the main loop has finished;
// while the scene loads behind the splash it answers 0. Exit code 0 once the count is reached, 1 on
// time-out, 2 when the window went away (the game ended) or the arguments are wrong. scripts/play
// waits with it before the screenshot, so that the picture shows the scene, not the splash.

#include "core/Window.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
constexpr DWORD kPollMs = 100;
// How long one question may go unanswered: the game pumps its messages between frames, and a
// first frame that compiles every shader takes several seconds.
constexpr UINT kAnswerTimeoutMs = 1000;

// The visible top-level window of that title, or null.
HWND FindGameWindow(const std::wstring& title)
{
    HWND window = FindWindowW(nullptr, title.c_str());
    return window && IsWindowVisible(window) ? window : nullptr;
}
}   // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: wait_for_frame <window title> <frames> <time-out in seconds>\n");
        return 2;
    }
    const std::string titleText = argv[1];
    const std::wstring title(titleText.begin(), titleText.end());   // window titles here are ASCII
    const unsigned long long frames = std::strtoull(argv[2], nullptr, 10);
    const double timeoutSeconds = std::strtod(argv[3], nullptr);
    if (frames == 0 || !(timeoutSeconds > 0.0))
    {
        std::fprintf(stderr, "wait_for_frame: the frames and the time-out must be positive\n");
        return 2;
    }

    const UINT query = RegisterWindowMessageW(Window::kFrameNumberMessage);
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(timeoutSeconds * 1000.0);
    bool sawWindow = false;
    DWORD_PTR frame = 0;
    while (GetTickCount64() < end)
    {
        HWND window = FindGameWindow(title);
        if (!window && sawWindow)
        {
            std::fprintf(stderr, "wait_for_frame: the window closed after %llu frame(s)\n",
                         static_cast<unsigned long long>(frame));
            return 2;
        }
        sawWindow = sawWindow || window != nullptr;
        DWORD_PTR answer = 0;
        if (window && SendMessageTimeoutW(window, query, 0, 0, SMTO_NORMAL, kAnswerTimeoutMs, &answer))
        {
            frame = answer;
            if (frame >= frames)
                return 0;
        }
        Sleep(kPollMs);
    }
    std::fprintf(stderr, "wait_for_frame: %llu of %llu frame(s) after %.0f s\n", static_cast<unsigned long long>(frame),
                 frames, timeoutSeconds);
    return 1;
}
