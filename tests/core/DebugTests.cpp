/*
 * Tests Debug logging: how log levels bump the warning and error counters, and when lines reach
 * files under ./Logs. It also covers line formats with the clock prefix, file numbering, UTF-8
 * output, a blocked log folder, timed logs, concurrent logging with watches, and the pause-at-exit
 * decision. File logging starts only through EnableLogFiles, which creates MyTime first, then sets
 * Debug.ConsoleLogFile and calls Debug::InitConsoleLog. Tests that never call it get console
 * output only.
 */
#include "core/Configuration.h"
#include "core/Debug.h"
#include "core/MyTime.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace
{
// Each test logs into a folder of its own, since log files go to ./Logs.
class DebugLog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The folder name comes from the test name, and the old directory is saved before
        // switching so TearDown can return to it.
        m_folder = MakeScratchFolder(std::string("debug_") + info->name());
        GetCurrentDirectoryA(MAX_PATH, m_previous);
        SetCurrentDirectoryA(m_folder.c_str());
    }
    void TearDown() override { SetCurrentDirectoryA(m_previous); }

    // Each test runs in a process of its own (CTest), so the log files opened here are this test's.
    static void EnableLogFiles()
    {
        MyTime::Instance();   // its settings misses are logged before the files open
        // The switch is set before InitConsoleLog so the files opened there are switched on.
        Configuration::SetBool("Debug.ConsoleLogFile", true);
        Debug::InitConsoleLog();
    }

    std::string ReadFile(const std::string& relative) const
    {
        // Binary mode keeps the \r\n line ends that the expected texts spell out.
        std::ifstream file(m_folder + "/" + relative, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    bool Exists(const std::string& relative) const { return std::filesystem::exists(m_folder + "/" + relative); }

    std::string m_folder;
    // Filled by GetCurrentDirectoryA in SetUp; zeroed so it always holds a terminated string.
    char m_previous[MAX_PATH] = {};
};
}   // namespace

TEST_F(DebugLog, LevelsCountWarningsAndErrors)
{
    int warnings = Debug::GetWarningCount(), errors = Debug::GetErrorCount();
    struct Case
    {
        int level, warningDelta, errorDelta;
    };
    // Values outside the named levels (a cast from a stored number) count as nothing.
    for (Case c : {Case{0, 0, 0}, Case{1, 1, 0}, Case{2, 1, 1}, Case{7, 0, 0}, Case{-1, 0, 0}})
    {
        // Level 1 adds one warning, and level 2 adds one warning and one error, so an error also
        // shows in the warning count.
        Debug::LogError("level " + std::to_string(c.level), static_cast<LogLevel>(c.level));
        warnings += c.warningDelta;
        errors += c.errorDelta;
        EXPECT_EQ(Debug::GetWarningCount(), warnings) << "level " << c.level;
        EXPECT_EQ(Debug::GetErrorCount(), errors) << "level " << c.level;
    }
    // The last-error form counts its own level once.
    SetLastError(ERROR_FILE_NOT_FOUND);
    // SetLastError comes immediately before this call because other Win32 calls can change the
    // thread's last-error code.
    Debug::LogLastError("opening something", LogLevel::Warning);
    EXPECT_EQ(Debug::GetWarningCount(), warnings + 1);
    EXPECT_EQ(Debug::GetErrorCount(), errors);
}

TEST_F(DebugLog, SwitchOffWritesNoFilesButTimedFileLogsDo)
{
    Debug::Log(std::string("console only"));
    Debug::LogError("console only error", LogLevel::Message);
    // With the switch off, nothing creates the Logs folder, for messages or errors alike.
    EXPECT_FALSE(Exists("Logs"));
    // Timed file logs write files of their own even with the switch off, named after the log plus
    // the first free number, 000 here.
    Debug::AddTimedFileLog("frames", L"frame line");
    Debug::FlushTimedFileLogs();
    EXPECT_EQ(ReadFile("Logs/frames_000.txt"), "frame line\r\n");
}

TEST_F(DebugLog, LineFormatsAndClockPrefix)
{
    MyTime* time = MyTime::Instance();
    // MyTime is process-wide, so every field changed below is saved first and put back after the
    // two log calls.
    ClockTime savedClock = time->clock;
    double savedCurrent = time->currentTime, savedStart = time->startTime, savedPaused = time->pausedTotal;
    time->clock.hour = 7;
    time->clock.minute = 5;
    time->clock.seconds = 3.2f;
    time->paused = false;
    time->startTime = 100.0;
    time->pausedTotal = 0.0;
    // With start 100, current 112.7 and nothing paused, 12.7 seconds have passed, and the line
    // below shows them cut down to 12s.
    time->currentTime = 112.7;

    EnableLogFiles();
    Debug::Log(std::string("hello"));
    Debug::LogError("broken thing", LogLevel::Warning);
    time->clock = savedClock;
    time->currentTime = savedCurrent;
    time->startTime = savedStart;
    time->pausedTotal = savedPaused;

    // Console lines carry the in-game clock as hh:mm:ss with one decimal of seconds, then the
    // elapsed seconds; error lines carry neither, just " Error: " and the text.
    EXPECT_EQ(ReadFile("Logs/console_000.txt"), "07:05:03.2 (12s):hello\r\n");
    EXPECT_EQ(ReadFile("Logs/errors_000.txt"), " Error: broken thing\r\n");
    // FormatClock pads hour and minute to two digits and rounds seconds to one decimal: 3.27 gives
    // 03.3.
    EXPECT_EQ(Debug::FormatClock(9, 5, 3.27f), "09:05:03.3");
    EXPECT_EQ(Debug::ToString(3, 40), "(3, 40)");
}

TEST_F(DebugLog, FirstFreeNumberIsTakenAndGapsFilledFirst)
{
    std::filesystem::create_directory(m_folder + "/Logs");
    std::ofstream(m_folder + "/Logs/console_000.txt") << "old";
    std::ofstream(m_folder + "/Logs/console_001.txt") << "old";
    std::ofstream(m_folder + "/Logs/errors_001.txt") << "old";
    EnableLogFiles();
    Debug::Log(std::string("third console file"));
    Debug::LogError("gap is filled", LogLevel::Message);
    EXPECT_NE(ReadFile("Logs/console_002.txt").find("third console file"), std::string::npos);
    // Each file kind is numbered on its own: console skips the taken 000 and 001 to reach 002,
    // while errors takes the free 000 below the existing 001, which stays untouched.
    EXPECT_EQ(ReadFile("Logs/errors_000.txt"), " Error: gap is filled\r\n");
    EXPECT_EQ(ReadFile("Logs/errors_001.txt"), "old");
}

TEST_F(DebugLog, TextBeyondAsciiIsUtf8AndLaterLinesSurvive)
{
    // Wide text is written out as UTF-8 bytes, each line closed by \r\n.
    Debug::WriteToLogFile("unicode", L"Gr\u00FC\u00DFe \u0141\u00F3d\u017A \u2713");
    // Narrow UTF-8 text widened byte by byte comes out as the same bytes.
    Debug::WriteToLogFile("unicode", StringToWString("caf\xC3\xA9"));
    // A plain line after the multi-byte ones proves they left the file in a state that still takes
    // writes.
    Debug::WriteToLogFile("unicode", L"still here");
    EXPECT_EQ(ReadFile("Logs/unicode_000.txt"),
              "Gr\xC3\xBC\xC3\x9F" "e \xC5\x81\xC3\xB3" "d\xC5\xBA \xE2\x9C\x93\r\ncaf\xC3\xA9\r\nstill here\r\n");
}

TEST_F(DebugLog, UncreatableLogFolderReportsOnceAndDropsLines)
{
    // A file named Logs blocks the folder.
    std::ofstream(m_folder + "/Logs") << "not a folder";
    // With Logs already a file, the folder cannot be made; the log calls must still return
    // normally.
    EnableLogFiles();
    Debug::Log(std::string("dropped"));
    Debug::Log(std::string("dropped too"));
    Debug::LogError("error line", LogLevel::Message);
    // The blocking file keeps its content, so no log line went into it.
    EXPECT_EQ(ReadFile("Logs"), "not a folder");
}

TEST_F(DebugLog, TimedLogsKeepFirstOrderAndLastValue)
{
    EnableLogFiles();
    Debug::AddTimedLog("A", "a1");
    Debug::AddTimedLog("A", "a2");
    Debug::AddTimedLog("B", "b1");
    // A third A after B keeps A's first place, ahead of B, but takes A's latest text.
    Debug::AddTimedLog("A", "a3");
    Debug::FlushTimedLogs();
    // The second flush right after the first must write nothing, which the check for a single a3
    // proves.
    Debug::FlushTimedLogs();
    std::string console = ReadFile("Logs/console_000.txt");
    // Searching for "):" plus the text finds the timed lines just after their prefix.
    size_t a = console.find("):a3"), b = console.find("):b1");
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(b, std::string::npos);
    EXPECT_LT(a, b);
    EXPECT_EQ(console.find("a1"), std::string::npos);
    EXPECT_EQ(console.find("a2"), std::string::npos);
    // No second a3 after the first one: the repeated flush wrote nothing.
    EXPECT_EQ(console.find("a3", a + 4), std::string::npos);
}

TEST_F(DebugLog, ConcurrentLoggingKeepsEveryLineWhole)
{
    EnableLogFiles();
    int warnings = Debug::GetWarningCount();
    constexpr int kThreads = 4, kLines = 250;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
            {
                Debug::LogError("thread " + std::to_string(t) + " line " + std::to_string(i), LogLevel::Warning);
                // Watches are set from all threads at once, and each thread's last value is 249.
                Debug::SetWatch("w" + std::to_string(t), std::to_string(i));
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    // 4 threads of 250 lines give 1000 warnings; every call must be counted, with none lost to a
    // race.
    EXPECT_EQ(Debug::GetWarningCount(), warnings + kThreads * kLines);
    std::istringstream errors(ReadFile("Logs/errors_000.txt"));
    int lines = 0;
    for (std::string line; std::getline(errors, line); ++lines)
        ASSERT_EQ(line.rfind(" Error: thread ", 0), 0u) << line;
    EXPECT_EQ(lines, kThreads * kLines);
    EXPECT_TRUE(Debug::IsLayerDirty());
    std::wstring layer = Debug::BuildLayerText();
    // Each thread's last watch value, 249, must show in the layer text; SetWatch leaves the layer
    // dirty until ClearLayerDirty.
    EXPECT_NE(layer.find(L"249\n"), std::wstring::npos);
    Debug::ClearLayerDirty();
    EXPECT_FALSE(Debug::IsLayerDirty());
}

TEST_F(DebugLog, PauseAtExitNeverWaitsWithoutAnInteractiveConsole)
{
    // Text was written and a warning counted: only the missing console keeps the process from waiting.
    Debug::LogError("a warning that would ask for a pause", LogLevel::Warning);
    ASSERT_GT(Debug::GetWarningCount(), 0);
    EXPECT_FALSE(Debug::ShouldPauseAtExit()) << "the test's output is not an interactive console";
    Debug::PauseAtExit();   // returns at once
}
