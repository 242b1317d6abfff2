#include "core/Singleton.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{
struct SlowCounted : Singleton<SlowCounted>
{
    static inline std::atomic<int> constructed{0};
    SlowCounted()
    {
        Sleep(20);
        ++constructed;
    }
};

struct ThrowsOnce : Singleton<ThrowsOnce>
{
    static inline int attempts = 0;
    ThrowsOnce()
    {
        if (++attempts == 1)
            throw std::runtime_error("first construction fails");
    }
};

struct NeverUsed : Singleton<NeverUsed>
{
    static inline int constructed = 0;
    NeverUsed() { ++constructed; }
};
}   // namespace

TEST(Singleton, ConcurrentFirstCallsConstructOnce)
{
    std::vector<std::thread> threads;
    std::vector<SlowCounted*> seen(8, nullptr);
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([i, &seen] { seen[i] = SlowCounted::Instance(); });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(SlowCounted::constructed.load(), 1);
    for (SlowCounted* pointer : seen)
        EXPECT_EQ(pointer, seen[0]);
    EXPECT_NE(seen[0], nullptr);
}

TEST(Singleton, ThrowingConstructorIsRetried)
{
    EXPECT_THROW(ThrowsOnce::Instance(), std::runtime_error);
    ThrowsOnce* instance = ThrowsOnce::Instance();
    EXPECT_NE(instance, nullptr);
    EXPECT_EQ(ThrowsOnce::attempts, 2);
    EXPECT_EQ(ThrowsOnce::Instance(), instance);
    EXPECT_EQ(NeverUsed::constructed, 0);
}

// Exit order: a child run of this executable creates singletons in a scrambled order; their
// destructors write to a file at process exit, and each also records what it still sees.
namespace
{
std::string ExitLogPath() { return std::string(getenv("SINGLETON_EXIT_LOG") ? getenv("SINGLETON_EXIT_LOG") : ""); }

void AppendExitLine(const std::string& line)
{
    std::ofstream(ExitLogPath(), std::ios::app) << line << "\n";
}

struct FirstAtExit : Singleton<FirstAtExit>
{
    static constexpr int kSingletonExitOrder = 1;
    ~FirstAtExit() override { AppendExitLine("first"); }
};
struct SecondAtExit : Singleton<SecondAtExit>
{
    static constexpr int kSingletonExitOrder = 2;
    ~SecondAtExit() override
    {
        AppendExitLine(std::string("second sees first: ") + (FirstAtExit::Instance() ? "alive" : "null"));
    }
};
struct LastAtExit : Singleton<LastAtExit>
{
    static constexpr int kSingletonExitOrder = 9;
    ~LastAtExit() override { AppendExitLine("last"); }
};
}   // namespace

TEST(SingletonExitChild, CreateInScrambledOrder)
{
    if (ExitLogPath().empty())
        GTEST_SKIP() << "runs only as the child of SingletonExit.DeletesInFixedOrderAtExit";
    LastAtExit::Instance();
    SecondAtExit::Instance();
    FirstAtExit::Instance();
}

TEST(SingletonExit, DeletesInFixedOrderAtExit)
{
    std::string folder = MakeScratchFolder("singleton_exit");
    std::string logPath = folder + "\\exit.txt";
    SetEnvironmentVariableA("SINGLETON_EXIT_LOG", logPath.c_str());
    SetEnvironmentVariableA("ENGINE_TEST_NORMAL_EXIT", "1");

    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string commandLine = std::string("\"") + exe + "\" --gtest_filter=SingletonExitChild.*";
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &process));
    WaitForSingleObject(process.hProcess, 60000);
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    SetEnvironmentVariableA("SINGLETON_EXIT_LOG", nullptr);
    SetEnvironmentVariableA("ENGINE_TEST_NORMAL_EXIT", nullptr);
    EXPECT_EQ(exitCode, 0u);

    std::ifstream log(logPath);
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);)
        lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"first", "second sees first: null", "last"}));
}
