#pragma once
// The system's single diagnostics object: console lines with the in-game clock in front, error lines
// counted by level (message, warning, error), numbered log files under "Logs", timed logs,
// watch values and Direct3D debug names. Every entry point is safe to call from several threads.

#include "core/Singleton.h"

#include <cstdint>
#include <fstream>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

struct ID3D11DeviceChild;

// How bad a logged failure is. A message is only written; a warning is counted; an error is counted
// as a warning and as an error, and errors stop start-up at its next stage.
enum class LogLevel : int
{
    Message = 0,
    Warning = 1,
    Error = 2,
};
class Camera;
class GUILayer;
class GUILabel;

class Debug : public Singleton<Debug>
{
public:
    static constexpr int kSingletonExitOrder = 9;

    Debug();
    ~Debug() override;

    // Console line "hh:mm:ss.s (Ns):" + message; copied to log "console" when the switch is on.
    static void Log(const std::wstring& message);
    static void Log(const std::string& message);
    // Counts by level, then the console line " Error: " + message; copied to log "errors".
    static void LogError(const std::wstring& message, LogLevel level);
    static void LogError(const std::string& message, LogLevel level);
    // Counts by level, then logs message + " : " + the thread's last system error text at level 0.
    static void LogLastError(const std::string& message, LogLevel level);
    static void LogLastError(const std::wstring& message, LogLevel level);
    static std::wstring GetLastErrorText();

    static int GetErrorCount();
    static int GetWarningCount();

    // Appends a line to Logs/<name>_NNN.txt, opening the first free number on its first line.
    static void WriteToLogFile(const std::string& logName, const std::wstring& line);
    static bool OpenLogFile(const std::string& logName);
    // Closes every open log file: the next line of a log opens a new numbered file under the
    // folder current at that time.
    static void CloseLogFiles();

    static void AddTimedLog(const std::string& key, const std::string& text);
    static void AddTimedFileLog(const std::string& logName, const std::wstring& text);
    static void FlushTimedLogs();
    static void FlushTimedFileLogs();

    // Watch values are shown on the debug layer; setting one marks the layer dirty.
    static void SetWatch(const std::string& key, const std::string& text);
    static bool IsLayerDirty();
    static void ClearLayerDirty();
    // The debug label's text: header (once initialised) and every watch value, one per line.
    static std::wstring BuildLayerText();
    // Adds the debug layer to the camera: the debug label (relative placement, three quarters down,
    // empty until the first UpdateLayer) and a title label with "Global.Title" and "Global.Version"
    // in the top-left corner. Main thread.
    static void ShowLayer(Camera* camera);
    // Makes the header and the watch values the debug label's text; nothing without a label. Main thread.
    static void UpdateLayer();
    // The debug layer and label, or null.
    static GUILayer* GetLayer();
    static GUILabel* GetLayerLabel();
    // A layer being deleted lets go of the debug layer (and its label) when it is that layer.
    static void ForgetLayer(const GUILayer* layer);

    // Reads "Debug.ConsoleLogFile" into the log-file switch and marks the log initialised.
    static void InitConsoleLog();
    // Holds an interactive console open at exit when something was written and warnings were
    // counted (or "Debug.CloseIfLogOnly" is off); never waits without an interactive console.
    static void PauseAtExit();
    // Whether PauseAtExit would wait now.
    static bool ShouldPauseAtExit();

    // Gives a Direct3D object a debug name unless it has one already.
    static void SetD3DObjectName(ID3D11DeviceChild* object, const std::string& name);
    static void SetD3DObjectName(ID3D11DeviceChild* object, const std::wstring& name);

    static std::string FormatClock(int hour, int minute, float seconds);
    static std::wstring FormatClockW(int hour, int minute, float seconds);
    static std::string ToString(uint32_t x, uint32_t y);

private:
    void WriteToConsole(const std::wstring& text);
    void WriteLogLine(const std::string& logName, const std::wstring& line);
    bool OpenLogFileLocked(const std::string& logName);
    void ReportLocked(const std::wstring& message, LogLevel level);
    void CountLocked(LogLevel level);

    std::recursive_mutex m_mutex;
    bool m_consoleLogFile = false;
    int m_warningCount = 0;
    int m_errorCount = 0;
    bool m_initialised = false;
    bool m_layerDirty = false;
    void* m_console = nullptr;
    bool m_consoleIsCharacterDevice = false;
    uint32_t m_charactersWritten = 0;
    std::unordered_map<std::string, std::string> m_timedLogs;
    std::vector<std::string> m_timedLogOrder;
    std::unordered_map<std::string, std::ofstream> m_logFiles;
    std::unordered_map<std::string, std::wstring> m_timedFileLogs;
    std::vector<std::string> m_timedFileLogOrder;
    std::vector<std::string> m_failedLogNames;
    std::vector<std::string> m_openingLogNames;
    std::unordered_map<std::string, std::wstring> m_watches;
    // Owned by the camera they were added to; reached by the main thread only.
    GUILayer* m_debugLayer = nullptr;
    GUILabel* m_debugLabel = nullptr;
};
