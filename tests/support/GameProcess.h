#pragma once
// Runs the game executable as a child process for end-to-end tests: in a working folder of the
// test's own (with its own Config, Data and Logs), its console output captured to a file. It can
// wait for the game's window, press keys in it, ask it to close, and read its log files.

#include <windows.h>

#include <string>
#include <vector>

class GameProcess
{
public:
    GameProcess() = default;
    ~GameProcess();
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    // The game folder the build assembles (executable, Config, Data).
    static std::string GameFolder();
    // A fresh working folder under the test folder with copies of the game's Config and Data
    // folders; a file that "includes.cfg" names last gives the window the title "ZorvatTest_" +
    // name and holds the `extraConfig` lines.
    static std::string PrepareFolder(const std::string& name, const std::vector<std::string>& extraConfig);

    // Starts the game in the working folder; false when the process could not be created.
    bool Start(const std::string& workingFolder);
    // Waits for the process to end; also notes whether any top-level window of it appeared
    // meanwhile. False on time-out.
    bool WaitForExit(DWORD timeoutMs);
    DWORD GetExitCode() const { return exitCode; }
    bool SawWindow() const { return sawWindow; }

    // The game's visible top-level window once it appeared, else null after the time-out.
    HWND WaitForWindow(DWORD timeoutMs);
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

    // The steps of a played game, each repeated up to `attempts` times `attemptMs` apart: a key can
    // arrive before the game listens for it, or while a window of another test has the focus.
    // Polls the console log until the text stands in it `times` times.
    bool WaitForLog(const std::string& text, int attempts, DWORD attemptMs, size_t times = 1) const;
    // Presses F5 until the console log says the shaders were reloaded: the scene has loaded.
    bool WaitForScene(int attempts, DWORD attemptMs);
    // Types the name (capital letters) and Enter until the console log tells of the `round`-th countdown.
    bool TypeNameUntilCountdown(const std::string& name, int attempts, DWORD attemptMs, size_t round = 1);
    // Presses the key until the process has ended.
    bool PressUntilExit(UINT virtualKey, int attempts, DWORD attemptMs);
    // Asks the window to close until the process has ended.
    bool CloseUntilExit(int attempts, DWORD attemptMs);

private:
    HWND FindWindowOfProcess() const;

    PROCESS_INFORMATION process{};
    std::string workingFolder;
    HWND window = nullptr;
    DWORD exitCode = STILL_ACTIVE;
    bool sawWindow = false;
};
