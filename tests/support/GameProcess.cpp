/*
 * Drives one game process for a test. PrepareFolder builds the working folder, and Start launches
 * the executable there with stdout and stderr going to stdout.txt. The wait methods then poll in
 * slices of kPollMs for the window, the exit or lines in the console log. The process handles, the
 * window found and the working folder are kept in members that later calls read, so PressKey,
 * Type, Close and WaitForFrame act only once WaitForWindow has stored a window. Deadlines are
 * GetTickCount64 values, so a wait that passes one returns instead of blocking.
 */
#include "tests/support/GameProcess.h"

#include "core/Window.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace fs = std::filesystem;

namespace
{
// Poll slice for every wait loop here: checks of the window, the process or the log are at most
// this far apart.
constexpr DWORD kPollMs = 20;
constexpr const char* kTitlePrefix = "ZorvatTest_";

// Shared between EnumWindows and its callback: the process to look for goes in, and the first
// matching window comes out (null when there is none).
struct WindowSearch
{
    DWORD processId;
    HWND found;
};

// Stops the enumeration (FALSE) at the first visible top-level window owned by the searched
// process; hidden windows of that process are skipped.
BOOL CALLBACK FindProcessWindow(HWND window, LPARAM parameter)
{
    WindowSearch* search = reinterpret_cast<WindowSearch*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search->processId || !IsWindowVisible(window))
        return TRUE;
    search->found = window;
    return FALSE;
}

std::wstring Widen(const std::string& text)
{
    return fs::path(text).wstring();
}
}   // namespace

// A game still running when the object goes is terminated before its handles are closed; a
// finished one is left as it is. Nothing happens when Start never succeeded, since the handle is
// then null.
GameProcess::~GameProcess()
{
    if (process.hProcess)
    {
        if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT)
            Kill();
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
}

std::string GameProcess::GameFolder()
{
    return std::string(ENGINE_SOURCE_DIR) + "/out/game";
}

std::string GameProcess::PrepareFolder(const std::string& name, const std::vector<std::string>& extraConfig)
{
    // Relative to the current folder, so each test name gets its own games/<name>. An earlier
    // run's folder of that name is removed first, and failures of removal, creation and copying
    // are ignored through the error code.
    const fs::path folder = fs::current_path() / "games" / name;
    std::error_code error;
    fs::remove_all(folder, error);
    fs::create_directories(folder, error);
    const fs::path game(GameFolder());
    for (const char* sub : {"Config", "Data"})
        fs::copy(game / sub, folder / sub, fs::copy_options::recursive, error);
    // Tests start from the shipped settings, not from those this machine keeps in its game folder
    // (scripts/play writes its high-score secret there).
    std::ofstream shipped(folder / "Config" / "local.cfg", std::ios::binary | std::ios::trunc);
    shipped << ReadFile((fs::path(ENGINE_SOURCE_DIR) / "Config" / "local.cfg").string());
    shipped.close();
    // A title of its own tells this game's window from those of tests running beside it.
    std::ofstream extra(folder / "Config" / "test.cfg", std::ios::binary);
    extra << ".Global\nstring Title " << kTitlePrefix << name << "\n";
    for (const std::string& line : extraConfig)
        extra << line << "\n";
    extra.close();
    std::ofstream root(folder / "Config" / "includes.cfg", std::ios::binary | std::ios::app);
    // Appended, so test.cfg is named after every include the copied file already holds.
    root << "\nconfig test.cfg\n";
    return folder.string();
}

bool GameProcess::Start(const std::string& folder)
{
    workingFolder = folder;
    // The output file is opened inheritable and CreateProcessW is told to inherit handles, so the
    // child can write through the handle given as its stdout and stderr.
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE output = CreateFileW(Widen(folder + "/stdout.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    if (output != INVALID_HANDLE_VALUE)
    {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = output;
        startup.hStdError = output;
        startup.hStdInput = nullptr;
    }
    const std::wstring exe = Widen(GameFolder() + "/Zorvat.exe");
    // CreateProcessW may write into the command-line buffer, so it gets a mutable string. The path
    // is quoted so spaces in the folder do not split it.
    std::wstring commandLine = L"\"" + exe + L"\"";
    const BOOL created = CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        Widen(folder).c_str(), &startup, &process);
    // Read before CloseHandle, which may set it again.
    const DWORD error = created ? ERROR_SUCCESS : GetLastError();
    // The parent's copy of the output handle is not needed once the child holds its inherited one.
    if (output != INVALID_HANDLE_VALUE)
        CloseHandle(output);
    if (!created)
    {
        std::fprintf(stderr, "CreateProcessW failed with error %lu (in %s)\n", error, folder.c_str());
        // Cleared so the destructor and the waits see no process.
        process = PROCESS_INFORMATION{};
    }
    return created != FALSE;
}

HWND GameProcess::FindWindowOfProcess() const
{
    WindowSearch search{process.dwProcessId, nullptr};
    EnumWindows(FindProcessWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool GameProcess::WaitForExit(DWORD timeoutMs)
{
    if (!process.hProcess)
        return false;
    // The window check runs in every slice, so sawWindow is set even for a game that shows its
    // window only briefly before ending. The exit code is read only once the process has ended.
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;)
    {
        if (FindWindowOfProcess())
            sawWindow = true;
        if (WaitForSingleObject(process.hProcess, kPollMs) == WAIT_OBJECT_0)
            break;
        if (GetTickCount64() >= end)
            return false;
    }
    GetExitCodeProcess(process.hProcess, &exitCode);
    return true;
}

HWND GameProcess::WaitForWindow(DWORD timeoutMs)
{
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    // Ends at once when no process was started. A window already shown is returned before any
    // wait; the loop gives up when the process ends or the deadline passes.
    while (process.hProcess)
    {
        if (HWND found = FindWindowOfProcess())
        {
            sawWindow = true;
            window = found;
            return window;
        }
        if (WaitForSingleObject(process.hProcess, kPollMs) == WAIT_OBJECT_0 || GetTickCount64() >= end)
            break;
    }
    return nullptr;
}

bool GameProcess::WaitForWindowClosed(DWORD timeoutMs)
{
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    // True straight away when no window was found or it is already destroyed; a process that has
    // ended also counts as closed.
    while (window && IsWindow(window))
    {
        if (!process.hProcess || WaitForSingleObject(process.hProcess, kPollMs) == WAIT_OBJECT_0)
            return true;
        if (GetTickCount64() >= end)
            return false;
    }
    return true;
}

bool GameProcess::PressKey(UINT virtualKey)
{
    if (!window)
        return false;
    // The key travels as the window's own key messages, the way the system delivers a typed key:
    // unlike synthesised X events it cannot land in another test's window that took the focus.
    const UINT scanCode = MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC);
    // Key-message lParam laid out as the system builds it: repeat count 1 in bit 0 and the scan
    // code in bits 16 to 23. The release adds bit 30 (the key was down) and bit 31 (the key is
    // going up).
    const LPARAM down = 1 | (static_cast<LPARAM>(scanCode) << 16);
    const LPARAM up = down | (LPARAM(1) << 30) | (LPARAM(1) << 31);
    // Posted, not sent: both messages wait in the game's queue. False means a post failed, and the
    // up message is skipped when the down one failed.
    return PostMessageW(window, WM_KEYDOWN, virtualKey, down) && PostMessageW(window, WM_KEYUP, virtualKey, up);
}

void GameProcess::Close()
{
    if (window)
        PostMessageW(window, WM_CLOSE, 0, 0);
}

void GameProcess::Kill()
{
    if (process.hProcess)
    {
        // Ends the game with exit code 99 and waits up to five seconds for it to be gone.
        TerminateProcess(process.hProcess, 99);
        WaitForSingleObject(process.hProcess, 5000);
    }
}

std::string GameProcess::ReadFile(const std::string& path)
{
    std::ifstream file(fs::path(path), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string GameProcess::ReadOutput() const
{
    return ReadFile(workingFolder + "/stdout.txt");
}

std::vector<std::string> GameProcess::FindLogFiles(const std::string& logName) const
{
    std::vector<std::string> files;
    std::error_code error;
    const std::string prefix = logName + "_";
    // A missing Logs folder sets the error and yields no entries, so the result is empty.
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(workingFolder) / "Logs", error))
    {
        const std::string name = entry.path().filename().string();
        // Exactly three characters must stand between the prefix and ".txt": "console_001.txt" (8
        // + 7 = 15 characters) matches and "console.txt" does not. Sorting by name then puts
        // same-width numbers in numeric order.
        if (name.size() == prefix.size() + 7 && name.compare(0, prefix.size(), prefix) == 0 &&
            name.compare(name.size() - 4, 4, ".txt") == 0)
            files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string GameProcess::ReadLog(const std::string& logName) const
{
    const std::vector<std::string> files = FindLogFiles(logName);
    // Only the first file counts: lines in later numbered files are read neither here nor by the
    // waits built on this.
    return files.empty() ? std::string() : ReadFile(files[0]);
}

bool GameProcess::PollLog(const std::function<bool(const std::string&)>& found, DWORD timeoutMs) const
{
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;)
    {
        // Read before the exit check: a game that wrote the line and ended has still written it.
        const bool ended = process.hProcess && WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0;
        if (found(ReadLog("console")))
            return true;
        if (ended || GetTickCount64() >= end)
            return false;
        Sleep(kPollMs);
    }
}

bool GameProcess::WaitForLog(const std::string& text, size_t times, DWORD timeoutMs) const
{
    return PollLog([&](const std::string& log) { return CountOccurrences(log, text) >= times; }, timeoutMs);
}

size_t GameProcess::WaitForFirstLog(const std::vector<std::string>& texts, DWORD timeoutMs) const
{
    size_t first = std::string::npos;
    PollLog(
        [&](const std::string& log)
        {
            // The earliest position wins, not the lowest index. For texts {"A", "B"} and log
            // "xxBxxA", "A" is at 5 and "B" at 2, so the result is 1. A text that is absent gives
            // npos, which is never less than firstAt.
            size_t firstAt = std::string::npos;
            for (size_t i = 0; i < texts.size(); ++i)
            {
                const size_t at = log.find(texts[i]);
                if (at < firstAt)
                {
                    first = i;
                    firstAt = at;
                }
            }
            return first != std::string::npos;
        },
        timeoutMs);
    // npos when no poll found any of the texts before the time-out or the game's exit.
    return first;
}

bool GameProcess::WaitForScene(DWORD timeoutMs)
{
    return WaitForLog("Scene started.", 1, timeoutMs);
}

bool GameProcess::WaitForFrame(DWORD timeoutMs)
{
    if (!window)
        return false;
    // The game answers the frame-number message while it pumps its messages, once per frame after
    // the frame's update; keys posted before the first question are taken from the queue in that
    // same pump. A larger answer comes from a later pump: a whole frame has read those keys.
    const UINT query = RegisterWindowMessageW(Window::kFrameNumberMessage);
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    DWORD_PTR first = 0;
    // The first answer is the frame number before the keys are read. Each later question gets only
    // the time left to the deadline, and a zero from SendMessageTimeoutW (time-out or a dead
    // window) ends the wait with false.
    if (!SendMessageTimeoutW(window, query, 0, 0, SMTO_NORMAL, timeoutMs, &first))
        return false;
    for (;;)
    {
        const ULONGLONG now = GetTickCount64();
        if (now >= end)
            return false;
        DWORD_PTR frame = 0;
        if (!SendMessageTimeoutW(window, query, 0, 0, SMTO_NORMAL, static_cast<UINT>(end - now), &frame))
            return false;
        if (frame > first)
            return true;
    }
}

bool GameProcess::Type(const std::string& keys, DWORD paceMs)
{
    // The characters used are their keys' virtual-key codes ('\b' VK_BACK, '\r' VK_RETURN).
    for (size_t i = 0; i < keys.size(); ++i)
    {
        if (i > 0 && paceMs > 0)
            Sleep(paceMs);
        // Cast through unsigned char so that a char above 127 becomes a code from 128 to 255
        // instead of a sign-extended huge value.
        if (!PressKey(UINT(static_cast<unsigned char>(keys[i]))))
            return false;
    }
    return true;
}

bool GameProcess::StartRound(const std::string& name, size_t round)
{
    // Enter follows the name in the same typing. The round number counts log lines since the game
    // started, so round 2 waits for the second "countdown" and the second "playing" line.
    return Type(name + "\r") && WaitForLog("Round state: countdown", round) &&
           WaitForLog("Round state: playing", round);
}
