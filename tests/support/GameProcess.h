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
    static std::string ReadFile(const std::string& path);

private:
    HWND FindWindowOfProcess() const;

    PROCESS_INFORMATION process{};
    std::string workingFolder;
    HWND window = nullptr;
    DWORD exitCode = STILL_ACTIVE;
    bool sawWindow = false;
};
