/*
 * Implements the diagnostics singleton. Each public static entry point fetches Instance, returns
 * quietly when there is none, and takes the recursive mutex; the Locked members, WriteLogLine and
 * WriteToConsole expect the caller to hold that lock. Console text goes through WriteConsoleW on a
 * real console and as UTF-8 bytes otherwise. Log files are opened lazily by the first line for
 * their name, and lists of failed and in-progress names keep a failing log from recursing into
 * itself. Timed logs collect the last text per key, in first-seen order, until flushed, and watch
 * values feed the debug layer's label.
 */
#include "core/Debug.h"

#include "core/Configuration.h"
#include "core/MyTime.h"
#include "scene/Camera.h"
#include "scene/GUILabel.h"
#include "scene/GUILayer.h"

#include <windows.h>
#include <d3d11.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace
{
// Every console entry ends with this tail, written separately (the console is a character grid).
const std::wstring kBlankTail = std::wstring(29, L' ') + L"\n";

// Log files are UTF-8. Characters 0xFF80-0xFFFF are bytes of narrow text widened as signed values:
// their low byte goes out unchanged, so UTF-8 read from a configuration file survives the round trip.
std::string EncodeLogLine(const std::wstring& line)
{
    std::string out;
    out.reserve(line.size() + 2);
    for (size_t i = 0; i < line.size(); ++i)
    {
        uint32_t c = static_cast<uint16_t>(line[i]);
        // Examples: L'é' (0xE9) becomes C3 A9; the pair 0xD800 0xDC00 combines to 0x10000 and
        // becomes F0 90 80 80; 0xFFC3 becomes the single byte C3.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < line.size())
        {
            uint32_t low = static_cast<uint16_t>(line[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF)
            {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        // The 0xFF80 range is tested before the general branches, which would otherwise turn those
        // characters into three-byte sequences.
        if (c < 0x80)
            out.push_back(static_cast<char>(c));
        else if (c >= 0xFF80 && c <= 0xFFFF)
            out.push_back(static_cast<char>(c & 0xFF));
        else if (c < 0x800)
        {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
        else if (c < 0x10000)
        {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
        else
        {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    // Every encoded line ends in "\r\n"; WriteToConsole cuts these two bytes off again.
    out += "\r\n";
    return out;
}

// The clock prefix reads MyTime, whose first creation may itself log; it is built before any lock.
std::wstring ClockPrefix()
{
    MyTime* time = MyTime::Instance();
    if (!time)
        return L"";
    int seconds = static_cast<int>(time->GetElapsedTime());
    // Example: clock 9:05:07.5 with 125.9 s elapsed gives "09:05:07.5 (125s):", since the seconds
    // count is truncated.
    std::string prefix = Debug::FormatClock(time->clock.hour, time->clock.minute, time->clock.seconds) + " (" +
                         std::to_string(seconds) + "s):";
    return StringToWString(prefix);
}
}   // namespace

Debug::Debug()
{
    // A console program (tests, tools) keeps its own; the game allocates one.
    AllocConsole();
    m_console = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    // GetConsoleMode succeeds only for a console handle, so output redirected to a pipe or file
    // leaves this false and WriteToConsole writes bytes instead.
    m_consoleIsCharacterDevice = m_console && GetConsoleMode(static_cast<HANDLE>(m_console), &mode);
}

Debug::~Debug()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Destroying the streams closes each open log file.
    m_logFiles.clear();
}

void Debug::WriteToConsole(const std::wstring& text)
{
    HANDLE console = static_cast<HANDLE>(m_console);
    if (!console || console == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    if (m_consoleIsCharacterDevice)
    {
        // Only the count of the latest successful write is kept; ShouldPauseAtExit asks only
        // whether it is non-zero.
        if (WriteConsoleW(console, text.data(), static_cast<DWORD>(text.size()), &written, nullptr))
            m_charactersWritten = written;
        return;
    }
    // Redirected output (a pipe or file) gets UTF-8 instead of console characters.
    std::string bytes = EncodeLogLine(text);
    // Drops the "\r\n" EncodeLogLine appends; line ends come from the text itself, as in
    // kBlankTail.
    bytes.resize(bytes.size() - 2);
    if (WriteFile(console, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
        m_charactersWritten = written;
}

void Debug::CountLocked(LogLevel level)
{
    // Example: an Error raises both counts, a Warning only the warning count, and a Message
    // neither.
    if (level == LogLevel::Warning || level == LogLevel::Error)
        ++m_warningCount;
    if (level == LogLevel::Error)
        ++m_errorCount;
}

void Debug::ReportLocked(const std::wstring& message, LogLevel level)
{
    CountLocked(level);
    std::wstring line = L" Error: " + message;
    WriteToConsole(line);
    WriteToConsole(kBlankTail);
    // The same switch that copies Log lines to "console" copies these entries to "errors".
    if (m_consoleLogFile)
        WriteLogLine("errors", line);
}

void Debug::Log(const std::wstring& message)
{
    Debug* debug = Instance();
    if (!debug)
        return;
    // The prefix is built before the lock is taken, as ClockPrefix requires.
    std::wstring line = ClockPrefix() + message;
    std::lock_guard<std::recursive_mutex> lock(debug->m_mutex);
    debug->WriteToConsole(line);
    debug->WriteToConsole(kBlankTail);
    if (debug->m_consoleLogFile)
        debug->WriteLogLine("console", line);
}

void Debug::Log(const std::string& message) { Log(StringToWString(message)); }

void Debug::LogError(const std::wstring& message, LogLevel level)
{
    Debug* debug = Instance();
    if (!debug)
        return;
    std::lock_guard<std::recursive_mutex> lock(debug->m_mutex);
    debug->ReportLocked(message, level);
}

void Debug::LogError(const std::string& message, LogLevel level) { LogError(StringToWString(message), level); }

void Debug::LogLastError(const std::string& message, LogLevel level)
{
    // Read before anything else runs, so later calls cannot replace the thread's error code first.
    std::wstring systemText = GetLastErrorText();
    Debug* debug = Instance();
    if (!debug)
        return;
    std::lock_guard<std::recursive_mutex> lock(debug->m_mutex);
    // Counted once here at the caller's level; ReportLocked gets Message so it adds no second
    // count.
    debug->CountLocked(level);
    debug->ReportLocked(StringToWString(message + " : " + WStringToString(systemText)), LogLevel::Message);
}

void Debug::LogLastError(const std::wstring& message, LogLevel level)
{
    std::wstring systemText = GetLastErrorText();
    Debug* debug = Instance();
    if (!debug)
        return;
    std::lock_guard<std::recursive_mutex> lock(debug->m_mutex);
    debug->CountLocked(level);
    debug->ReportLocked(message + L" : " + systemText, LogLevel::Message);
}

std::wstring Debug::GetLastErrorText()
{
    DWORD code = GetLastError();
    wchar_t* buffer = nullptr;
    // ALLOCATE_BUFFER makes the system allocate the text and store its address through the buffer
    // argument, hence the pointer-to-pointer cast and the LocalFree below.
    DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                                  reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // An unknown code gives length 0 and an empty text.
    std::wstring text = length && buffer ? std::wstring(buffer, length) : std::wstring();
    if (buffer)
        LocalFree(buffer);
    return text;
}

int Debug::GetErrorCount()
{
    Debug* debug = Instance();
    if (!debug)
        return 0;
    std::lock_guard<std::recursive_mutex> lock(debug->m_mutex);
    return debug->m_errorCount;
}

int Debug::GetWarningCount()
{
    Debug* debug = Instance();
    if (!debug)
        return 0;
    std::lock_guard<std::recursive_mutex> lock(debug->m_mutex);
    return debug->m_warningCount;
}

void Debug::WriteToLogFile(const std::string& logName, const std::wstring& line)
{
    Debug* debug = Instance();
    if (!debug)
        return;
    std::lock_guard<std::recursive_mutex> lock(debug->m_mutex);
    debug->WriteLogLine(logName, line);
}

void Debug::WriteLogLine(const std::string& logName, const std::wstring& line)
{
    // A name that failed to open is not tried again until CloseLogFiles clears the list.
    if (std::find(m_failedLogNames.begin(), m_failedLogNames.end(), logName) != m_failedLogNames.end())
        return;
    // A log whose opening is under way (its own failure report is a line for it) drops the line
    // instead of opening itself again without end.
    if (std::find(m_openingLogNames.begin(), m_openingLogNames.end(), logName) != m_openingLogNames.end())
        return;
    auto file = m_logFiles.find(logName);
    if (file == m_logFiles.end())
    {
        if (!OpenLogFileLocked(logName))
            return;
        // Looked up again because the successful open inserted the stream into the map.
        file = m_logFiles.find(logName);
    }
    std::string bytes = EncodeLogLine(line);
    file->second.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushed after each line so the file holds every line written so far.
    file->second.flush();
}

bool Debug::OpenLogFile(const std::string& logName)
{
    Debug* debug = Instance();
    if (!debug)
        return false;
    std::lock_guard<std::recursive_mutex> lock(debug->m_mutex);
    return debug->OpenLogFileLocked(logName);
}

void Debug::CloseLogFiles()
{
    Debug* debug = Instance();
    if (!debug)
        return;
    std::lock_guard<std::recursive_mutex> lock(debug->m_mutex);
    debug->m_logFiles.clear();
    // Clearing the failed names as well lets a log that failed earlier try again.
    debug->m_failedLogNames.clear();
}

bool Debug::OpenLogFileLocked(const std::string& logName)
{
    // The names form a stack: a report made while opening one log can open "errors", and the guard
    // pops each name on every return path.
    m_openingLogNames.push_back(logName);
    struct OpeningGuard
    {
        std::vector<std::string>& names;
        ~OpeningGuard() { names.pop_back(); }
    } guard{m_openingLogNames};

    if (GetFileAttributesW(L"Logs") == INVALID_FILE_ATTRIBUTES && !CreateDirectoryW(L"Logs", nullptr))
    {
        ReportLocked(L"Couldn't create Directory for logs.", LogLevel::Message);
        m_failedLogNames.push_back(logName);
    }

    std::string path;
    // Takes the first number from 000 to 999 with no existing file; with console_000 and
    // console_001 present, the log becomes console_002.
    for (int n = 0; n < 1000 && path.empty(); ++n)
    {
        char number[8];
        std::snprintf(number, sizeof(number), "%03d", n);
        std::string candidate = "Logs/" + logName + "_" + number + ".txt";
        if (GetFileAttributesA(candidate.c_str()) == INVALID_FILE_ATTRIBUTES)
            path = candidate;
    }
    if (path.empty())
    {
        ReportLocked(StringToWString("WARNING: Couldn't find a free filenumber to save log file (1000 logfiles with "
                                     "this name), overwriting #999. Problem Filename: " +
                                     logName),
                     LogLevel::Message);
        path = "Logs/" + logName + "_999.txt";
    }

    // trunc empties any file already at the path, as with the _999 fallback.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
    {
        ReportLocked(StringToWString("Failed to open a outputstream with logfile name: " + logName), LogLevel::Message);
        return false;
    }
    m_logFiles[logName] = std::move(file);
    return true;
}

namespace
{
// A timed value keeps the place its key was first given and the last value set.
template <class Text>
void SetTimedValue(std::unordered_map<std::string, Text>& values, std::vector<std::string>& order,
                   const std::string& key, const Text& text)
{
    // emplace leaves an existing entry alone, so it is overwritten by hand; setting a=1, b=2, a=3
    // leaves the order a, b with a holding 3.
    auto inserted = values.emplace(key, text);
    if (inserted.second)
        order.push_back(key);
    else
        inserted.first->second = text;
}
}   // namespace

void Debug::AddTimedLog(const std::string& key, const std::string& text)
{
    Debug* debug = Instance();
    if (!debug)
        return;
    std::lock_guard<std::recursive_mutex> lock(debug->m_mutex);
    SetTimedValue(debug->m_timedLogs, debug->m_timedLogOrder, key, text);
}

void Debug::AddTimedFileLog(const std::string& logName, const std::wstring& text)
{
    Debug* debug = Instance();
    if (!debug)
        return;
    std::lock_guard<std::recursive_mutex> lock(debug->m_mutex);
    SetTimedValue(debug->m_timedFileLogs, debug->m_timedFileLogOrder, logName, text);
}

void Debug::FlushTimedLogs()
{
    Debug* debug = Instance();
    if (!debug)
        return;
    // Lines are copied and both containers emptied under the lock; Log runs after the lock is
    // released because it builds its clock prefix before locking.
    std::vector<std::string> lines;
    {
        std::lock_guard<std::recursive_mutex> lock(debug->m_mutex);
        for (const std::string& key : debug->m_timedLogOrder)
            lines.push_back(debug->m_timedLogs[key]);
        debug->m_timedLogOrder.clear();
        debug->m_timedLogs.clear();
    }
    for (const std::string& line : lines)
        Log(line);
}

void Debug::FlushTimedFileLogs()
{
    Debug* debug = Instance();
    if (!debug)
        return;
    std::lock_guard<std::recursive_mutex> lock(debug->m_mutex);
    // WriteLogLine needs the lock held, so each line is written to the log named by its key while
    // it is held.
    for (const std::string& key : debug->m_timedFileLogOrder)
        debug->WriteLogLine(key, debug->m_timedFileLogs[key]);
    debug->m_timedFileLogOrder.clear();
    debug->m_timedFileLogs.clear();
}

void Debug::SetWatch(const std::string& key, const std::string& text)
{
    Debug* debug = Instance();
    if (!debug)
        return;
    std::lock_guard<std::recursive_mutex> lock(debug->m_mutex);
    // A repeated key replaces its text; BuildLayerText lists the map in its own unordered order.
    debug->m_watches[key] = StringToWString(text);
    debug->m_layerDirty = true;
}

bool Debug::IsLayerDirty()
{
    Debug* debug = Instance();
    if (!debug)
        return false;
    std::lock_guard<std::recursive_mutex> lock(debug->m_mutex);
    return debug->m_layerDirty;
}

void Debug::ClearLayerDirty()
{
    Debug* debug = Instance();
    if (!debug)
        return;
    std::lock_guard<std::recursive_mutex> lock(debug->m_mutex);
    debug->m_layerDirty = false;
}

std::wstring Debug::BuildLayerText()
{
    Debug* debug = Instance();
    if (!debug)
        return L"";
    bool initialised;
    {
        // Only the flag is read under the lock; the header's calls into Configuration and MyTime
        // run without it.
        std::lock_guard<std::recursive_mutex> lock(debug->m_mutex);
        initialised = debug->m_initialised;
    }
    std::wstring text;
    if (initialised)
    {
        MyTime* time = MyTime::Instance();
        std::wstring title = StringToWString(Configuration::GetString("Global.Title", ""));
        text += L"Project: " + title + std::wstring(39, L' ') + L"\n";
        if (time)
        {
            text += L"Current time: " + FormatClockW(time->clock.hour, time->clock.minute, time->clock.seconds) +
                    L"\t|\t";
            text += L"Time passed: " + std::to_wstring(static_cast<int>(time->GetElapsedTime())) + L"s\n";
        }
    }
    std::lock_guard<std::recursive_mutex> lock(debug->m_mutex);
    for (const auto& watch : debug->m_watches)
        text += watch.second + L"\n";
    return text;
}

void Debug::ShowLayer(Camera* camera)
{
    Debug* debug = Instance();
    if (!debug || !camera)
        return;
    // The layer and both labels belong to the camera; only the pointers are kept here.
    GUILayer* layer = camera->AddComponent<GUILayer>();
    GUILabel* label = layer->AddElement<GUILabel>();
    label->placement = GUIElement::kRelative;
    label->position.y = 0.75f;

    // Pixels at (0, 0): the top-left corner. Its text never changes.
    GUILabel* title = layer->AddElement<GUILabel>();
    // Each setting falls back to "development preview" when it is missing.
    title->text = StringToWString(Configuration::GetString("Global.Title", "development preview")) + L" " +
                  StringToWString(Configuration::GetString("Global.Version", "development preview"));

    debug->m_debugLayer = layer;
    debug->m_debugLabel = label;
}

void Debug::UpdateLayer()
{
    Debug* debug = Instance();
    if (!debug || !debug->m_debugLabel || !debug->m_debugLayer)
        return;
    // A deleted element has left its layer's list: only a listed label is still there to write to.
    const std::vector<GUIElement*>& elements = debug->m_debugLayer->GetElements();
    if (std::find(elements.begin(), elements.end(), debug->m_debugLabel) == elements.end())
    {
        // Clearing the pointer makes later calls stop at the null check without searching again.
        debug->m_debugLabel = nullptr;
        return;
    }
    debug->m_debugLabel->text = BuildLayerText();
}

GUILayer* Debug::GetLayer()
{
    Debug* debug = Instance();
    return debug ? debug->m_debugLayer : nullptr;
}

GUILabel* Debug::GetLayerLabel()
{
    Debug* debug = Instance();
    return debug ? debug->m_debugLabel : nullptr;
}

void Debug::ForgetLayer(const GUILayer* layer)
{
    Debug* debug = Instance();
    // Only the layer recorded by ShowLayer is forgotten; any other layer leaves both pointers
    // alone.
    if (!debug || !layer || debug->m_debugLayer != layer)
        return;
    debug->m_debugLayer = nullptr;
    debug->m_debugLabel = nullptr;
}

void Debug::InitConsoleLog()
{
    // The setting is read before Instance and the lock.
    bool enabled = Configuration::GetBool("Debug.ConsoleLogFile", false);
    Debug* debug = Instance();
    if (!debug)
        return;
    std::lock_guard<std::recursive_mutex> lock(debug->m_mutex);
    debug->m_consoleLogFile = enabled;
    // Once set, BuildLayerText adds its header of title and clock.
    debug->m_initialised = true;
}

bool Debug::ShouldPauseAtExit()
{
    Debug* debug = Instance();
    if (!debug || debug->m_charactersWritten == 0)
        return false;
    // With "Debug.CloseIfLogOnly" on, a run with no counted warnings closes at once; errors also
    // count as warnings, so they still pause.
    if (Configuration::GetBool("Debug.CloseIfLogOnly", false) && GetWarningCount() == 0)
        return false;
    // Only a console a person can answer is held open; pipes, files and CI never wait.
    DWORD mode = 0;
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    return debug->m_consoleIsCharacterDevice && input && GetConsoleMode(input, &mode) && GetConsoleWindow();
}

void Debug::PauseAtExit()
{
    if (!ShouldPauseAtExit())
        return;
    // Ends the last console entry with a blank tail before the system pause command prints its
    // prompt.
    Instance()->WriteToConsole(kBlankTail);
    std::system("pause");
}

void Debug::SetD3DObjectName(ID3D11DeviceChild* object, const std::string& name)
{
    if (!object)
        return;
    UINT size = 0;
    // A call with no buffer only reports the stored size; a non-zero size means a name is already
    // set and is kept.
    object->GetPrivateData(WKPDID_D3DDebugObjectName, &size, nullptr);
    if (size != 0)
        return;
    // The name is stored by its byte length, without a terminating null.
    object->SetPrivateData(WKPDID_D3DDebugObjectName, static_cast<UINT>(name.size()), name.data());
}

void Debug::SetD3DObjectName(ID3D11DeviceChild* object, const std::wstring& name)
{
    SetD3DObjectName(object, WStringToString(name));
}

std::string Debug::FormatClock(int hour, int minute, float seconds)
{
    char text[64];
    // Example: 9, 5 and 7.5 give "09:05:07.5"; %04.1f pads the seconds to four characters, the
    // point included.
    std::snprintf(text, sizeof(text), "%02d:%02d:%04.1f", hour, minute, seconds);
    return text;
}

std::wstring Debug::FormatClockW(int hour, int minute, float seconds)
{
    return StringToWString(FormatClock(hour, minute, seconds));
}

std::string Debug::ToString(uint32_t x, uint32_t y)
{
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}
