#pragma once
// Reads back what the configuration code reported. Debug copies every error line into the log
// file "errors" once log files are switched on; each test opens the log files anew in a scratch
// folder of its own, so the file there holds exactly this test's lines.

#include "core/Configuration.h"
#include "core/Debug.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class ErrorLog
{
public:
    ErrorLog()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string name = std::string("config_") + info->test_suite_name() + "_" + info->name();
        m_folder = MakeScratchFolder(name);
        GetCurrentDirectoryA(MAX_PATH, m_previous);
        SetCurrentDirectoryA(m_folder.c_str());
        Configuration::SetBool("Debug.ConsoleLogFile", true);
        // The logs of an earlier test in this process stay in its folder.
        Debug::CloseLogFiles();
        Debug::InitConsoleLog();
        Take();
    }
    ~ErrorLog() { SetCurrentDirectoryA(m_previous); }

    // The error lines logged since the last call, without the " Error: " mark.
    std::vector<std::string> Take()
    {
        // Only the part after what was already taken is read: the robustness test logs a lot.
        std::ifstream file(m_folder + "/Logs/errors_000.txt", std::ios::binary);
        file.seekg(static_cast<std::streamoff>(m_consumed));
        std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < text.size())
        {
            size_t end = text.find("\r\n", start);
            if (end == std::string::npos)
                break;
            std::string line = text.substr(start, end - start);
            const std::string mark = " Error: ";
            if (line.compare(0, mark.size(), mark) == 0)
                line.erase(0, mark.size());
            lines.push_back(line);
            start = end + 2;
        }
        m_consumed += start;
        return lines;
    }

    // Whether exactly one of the lines equals message (the usual way a test checks a report).
    static bool HasLine(const std::vector<std::string>& lines, const std::string& message)
    {
        int count = 0;
        for (const std::string& line : lines)
            count += line == message ? 1 : 0;
        return count == 1;
    }

    static bool AnyLineContains(const std::vector<std::string>& lines, const std::string& part)
    {
        for (const std::string& line : lines)
        {
            if (line.find(part) != std::string::npos)
                return true;
        }
        return false;
    }

    const std::string& Folder() const { return m_folder; }

private:
    std::string m_folder;
    char m_previous[MAX_PATH] = {};
    size_t m_consumed = 0;
};

// Counts of Debug before and after a step, for "this logged N warnings and M errors" checks.
struct LogCounts
{
    int warnings = Debug::GetWarningCount();
    int errors = Debug::GetErrorCount();

    int NewWarnings() const { return Debug::GetWarningCount() - warnings; }
    int NewErrors() const { return Debug::GetErrorCount() - errors; }
};

// Joined for failure output.
inline std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += "  " + line + "\n";
    return text;
}

inline std::wstring ConfigFixtureFolder(const std::string& sub)
{
    return StringToWString(TestDataPath("config/" + sub + "/"));
}

// How many of the lines are exactly the message.
inline int CountLines(const std::vector<std::string>& lines, const std::string& message)
{
    int count = 0;
    for (const std::string& line : lines)
        count += line == message ? 1 : 0;
    return count;
}
