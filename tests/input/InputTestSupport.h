#pragma once
// Helpers of the input, window and sound tests: a scratch folder whose error log can be read
// back, and WAV images built from samples.

#include "core/Configuration.h"
#include "core/Debug.h"
#include "core/MyTime.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Runs the test inside a scratch folder with the log files switched on, so "errors" lines can be
// read back. Each test runs in a process of its own (CTest), so the files are this test's.
class LoggedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_folder = MakeScratchFolder(std::string("input_") + info->test_suite_name() + "_" + info->name());
        GetCurrentDirectoryA(MAX_PATH, m_previous);
        SetCurrentDirectoryA(m_folder.c_str());
        MyTime::Instance();
        Configuration::SetBool("Debug.ConsoleLogFile", true);
        Debug::InitConsoleLog();
    }
    void TearDown() override { SetCurrentDirectoryA(m_previous); }

    std::string ErrorLog() const
    {
        std::ifstream file(m_folder + "/Logs/errors_000.txt", std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    static size_t CountOf(const std::string& text, const std::string& part)
    {
        size_t count = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
            ++count;
        return count;
    }

    std::string m_folder;
    char m_previous[MAX_PATH] = {};
};

// A RIFF WAVE image of 16-bit PCM samples (interleaved when stereo).
inline std::vector<uint8_t> MakeWav16(const std::vector<int16_t>& samples, int channels, int sampleRate)
{
    std::vector<uint8_t> bytes;
    auto put32 = [&bytes](uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto put16 = [&bytes](uint16_t v)
    {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto putText = [&bytes](const char* text) { bytes.insert(bytes.end(), text, text + 4); };
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    putText("RIFF");
    put32(36 + dataBytes);
    putText("WAVE");
    putText("fmt ");
    put32(16);
    put16(1);
    put16(static_cast<uint16_t>(channels));
    put32(static_cast<uint32_t>(sampleRate));
    put32(static_cast<uint32_t>(sampleRate * channels * 2));
    put16(static_cast<uint16_t>(channels * 2));
    put16(16);
    putText("data");
    put32(dataBytes);
    for (int16_t s : samples)
        put16(static_cast<uint16_t>(s));
    return bytes;
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Tests run in parallel processes on one display and share its one cursor and its active window:
// a test that moves the cursor holds this machine-wide lock for its whole run.
class CursorLock
{
public:
    CursorLock() : m_mutex(CreateMutexW(nullptr, FALSE, L"EngineTests.Cursor"))
    {
        if (m_mutex)
            WaitForSingleObject(m_mutex, INFINITE);
    }
    ~CursorLock()
    {
        if (m_mutex)
        {
            ReleaseMutex(m_mutex);
            CloseHandle(m_mutex);
        }
    }
    CursorLock(const CursorLock&) = delete;
    CursorLock& operator=(const CursorLock&) = delete;

private:
    HANDLE m_mutex;
};
