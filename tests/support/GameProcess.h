#pragma once
// Runs the game executable as a child process for end-to-end tests: in a working folder of the
// test's own (with its own Config, Data and Logs), its console output captured to a file. It can
// wait for the game's window, press keys in it, ask it to close, and read its log files. The test
// runner gives each test that drives a game a desktop and a display of its own (scripts/wine-test),
// so the game's window keeps the focus and the cursor whatever other tests do.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

class GameProcess
{
public:
    // How long a test waits for any one thing the game reports (its window, a log line, its exit):
    // generous enough for a scene load on a loaded two-core machine.
    static constexpr DWORD kWaitMs = 300000;

    GameProcess() = default;
    ~GameProcess();
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    // The game folder the build assembles (executable, Config, Data).
    static std::string GameFolder();
    // A fresh working folder under the test folder with copies of the game's Config and Data
    // folders, with the shipped "local.cfg" instead of the machine's own; a file that "includes.cfg"
    // names last gives the window the title "ZorvatTest_" + name and holds the `extraConfig` lines.
    static std::string PrepareFolder(const std::string& name, const std::vector<std::string>& extraConfig);

    // Starts the game in the working folder; false when the process could not be created.
    bool Start(const std::string& workingFolder);
    // Waits for the process to end; also notes whether any top-level window of it appeared
    // meanwhile. False on time-out.
    bool WaitForExit(DWORD timeoutMs = kWaitMs);
    DWORD GetExitCode() const { return exitCode; }
    bool SawWindow() const { return sawWindow; }

    // The game's visible top-level window once it appeared, else null after the time-out.
    HWND WaitForWindow(DWORD timeoutMs = kWaitMs);
    // Waits until the game's window is gone (the main loop has ended and the teardown destroyed it)
    // or the game has ended; false on time-out.
    bool WaitForWindowClosed(DWORD timeoutMs = kWaitMs);
    // Presses and releases one key (a virtual-key code such as VK_ESCAPE) in the game's window.
    bool PressKey(UINT virtualKey);
    // Asks the window to close, as the window manager's close button does.
    void Close();
    void Kill();

    // Everything the game wrote to its console.
    std::string ReadOutput() const;
    // The numbered log files of the given log ("console" -> Logs/console_NNN.txt), oldest first.
    std::vector<std::string> FindLogFiles(const std::string& logName) const;
    // The text of the log's first file, empty when there is none.
    std::string ReadLog(const std::string& logName) const;
    static std::string ReadFile(const std::string& path);

    // Polls the console log until the text stands in it `times` times; false on time-out or when
    // the game has ended without writing it.
    bool WaitForLog(const std::string& text, size_t times = 1, DWORD timeoutMs = kWaitMs) const;
    // Waits until the main loop runs the loaded scene ("Scene started."): from then on the game
    // handles every key it is sent.
    bool WaitForScene(DWORD timeoutMs = kWaitMs);
    // Returns once the game has run a whole frame after every key pressed so far: that frame's
    // update has read them. False when the game does not answer.
    bool WaitForFrame(DWORD timeoutMs = kWaitMs);
    // Polls the console log until one of the texts stands in it; the index of the one that stands
    // first in the log, or npos on time-out or when the game has ended without writing any.
    size_t WaitForFirstLog(const std::vector<std::string>& texts, DWORD timeoutMs = kWaitMs) const;

    // The time between two keys of a quick typist.
    static constexpr DWORD kKeyPaceMs = 80;
    // Presses the keys one after another, `paceMs` apart (0: all at once), the way a person types:
    // nothing waits for the game in between. Letters are upper case, digits as they are, '\b' is
    // Backspace and '\r' Enter.
    bool Type(const std::string& keys, DWORD paceMs = kKeyPaceMs);
    // At the name prompt: types the name and Enter right after it, then waits until the `round`-th
    // round has counted down and plays; false when a step does not happen in time.
    bool StartRound(const std::string& name, size_t round = 1);

private:
    HWND FindWindowOfProcess() const;
    // Reads the console log until `found` says yes (true) or the time is out or the game has ended
    // without it (false).
    bool PollLog(const std::function<bool(const std::string&)>& found, DWORD timeoutMs) const;

    PROCESS_INFORMATION process{};
    std::string workingFolder;
    HWND window = nullptr;
    DWORD exitCode = STILL_ACTIVE;
    bool sawWindow = false;
};
