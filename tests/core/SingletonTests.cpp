/*
 * Tests the Singleton base: concurrent first calls to Instance build one object, a constructor
 * that throws leaves nothing behind so a later call retries, and a type never asked for is never
 * built. At process exit, singletons are deleted by kSingletonExitOrder rather than by creation
 * order. To see a real exit, the exit test starts this executable again as a child with
 * SINGLETON_EXIT_LOG set; only then is the child scenario registered, and its destructors append
 * lines to a file the parent reads afterwards.
 */
#include "core/Singleton.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The 20 ms sleep widens the window in which other threads call Instance before the first
// construction ends; the atomic counts constructions across threads.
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
        // Only the first attempt throws, so the second call must build the object.
        if (++attempts == 1)
            throw std::runtime_error("first construction fails");
    }
};

// Counts constructions but is never asked for, so the count must stay 0.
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
    // Two attempts, the failed one and the retry; the third call reuses the instance.
    EXPECT_EQ(ThrowsOnce::attempts, 2);
    EXPECT_EQ(ThrowsOnce::Instance(), instance);
    EXPECT_EQ(NeverUsed::constructed, 0);
}

// Exit order: a child run of this executable creates singletons in a scrambled order; their
// destructors write to a file at process exit, and each also records what it still sees.
namespace
{
// An unset variable gives an empty path, which marks an ordinary run rather than the child.
std::string ExitLogPath() { return std::string(getenv("SINGLETON_EXIT_LOG") ? getenv("SINGLETON_EXIT_LOG") : ""); }

void AppendExitLine(const std::string& line)
{
    // The file is opened in append mode for each line, so the lines follow the order in which the
    // destructors run.
    std::ofstream(ExitLogPath(), std::ios::app) << line << "\n";
}

struct FirstAtExit : Singleton<FirstAtExit>
{
    // Lower values are deleted first, as the expected exit lines show.
    static constexpr int kSingletonExitOrder = 1;
    ~FirstAtExit() override { AppendExitLine("first"); }
};
struct SecondAtExit : Singleton<SecondAtExit>
{
    static constexpr int kSingletonExitOrder = 2;
    ~SecondAtExit() override
    {
        // Calling Instance here, after FirstAtExit is gone, must give null rather than a new
        // object; the line records which one it got.
        AppendExitLine(std::string("second sees first: ") + (FirstAtExit::Instance() ? "alive" : "null"));
    }
};
struct LastAtExit : Singleton<LastAtExit>
{
    static constexpr int kSingletonExitOrder = 9;
    ~LastAtExit() override { AppendExitLine("last"); }
};

// The child's scenario. It is registered only in the child run (SINGLETON_EXIT_LOG set), so a listing
// of this executable's tests never shows it.
class CreateInScrambledOrder : public ::testing::Test
{
    void TestBody() override
    {
        LastAtExit::Instance();
        SecondAtExit::Instance();
        FirstAtExit::Instance();
    }
};

// This runs during static initialization, before the test main; the comma expression yields true
// after RegisterTest, and in an ordinary run the && skips registration.
const bool kChildScenarioRegistered =
    !ExitLogPath().empty() &&
    (::testing::RegisterTest("SingletonExitChild", "CreateInScrambledOrder", nullptr, nullptr, __FILE__, __LINE__,
                             []() -> ::testing::Test* { return new CreateInScrambledOrder; }),
     true);
}   // namespace

TEST(SingletonExit, DeletesInFixedOrderAtExit)
{
    const std::string folder = MakeScratchFolder("singleton_exit");
    const std::string logPath = folder + "\\exit.txt";
    const std::string outputPath = folder + "\\child_output.txt";
    // Set before CreateProcessA so the child inherits both variables.
    SetEnvironmentVariableA("SINGLETON_EXIT_LOG", logPath.c_str());
    SetEnvironmentVariableA("ENGINE_TEST_NORMAL_EXIT", "1");

    // The child writes to a file of its own: its lines ("[  SKIPPED ]", the test main's closing
    // line) must not be read as this test's.
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    // The inheritable handle lets the child write its standard output and error into this file.
    HANDLE output = CreateFileA(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(output, INVALID_HANDLE_VALUE);
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    // The filter runs only the child scenario, which exists only because the child sees
    // SINGLETON_EXIT_LOG.
    std::string commandLine = std::string("\"") + exe + "\" --gtest_filter=SingletonExitChild.*";
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = output;
    startup.hStdError = output;
    PROCESS_INFORMATION process = {};
    // Passing TRUE for handle inheritance hands the output handle to the child.
    const BOOL started =
        CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    // The parent's copy is closed at once; the child keeps its own inherited handle.
    CloseHandle(output);
    // Cleared once the child is started, since the child got its copy of the environment at
    // creation.
    SetEnvironmentVariableA("SINGLETON_EXIT_LOG", nullptr);
    SetEnvironmentVariableA("ENGINE_TEST_NORMAL_EXIT", nullptr);
    ASSERT_TRUE(started);
    // Generous for a loaded machine; the child takes well under a second.
    const DWORD waited = WaitForSingleObject(process.hProcess, 300000);
    // Starts at 1 so a failed read of the exit code counts as a failure.
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    ASSERT_EQ(waited, WAIT_OBJECT_0);
    const std::string childOutput = [&outputPath] {
        std::ifstream file(outputPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }();
    EXPECT_EQ(exitCode, 0u) << childOutput;
    // The child must report its single scenario as passed.
    EXPECT_NE(childOutput.find("[  PASSED  ] 1 test."), std::string::npos) << childOutput;

    std::ifstream log(logPath);
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);)
        lines.push_back(line);
    // Deletion runs in order 1, 2, 9; when SecondAtExit runs, FirstAtExit is already gone, so
    // Instance returns null.
    EXPECT_EQ(lines, (std::vector<std::string>{"first", "second sees first: null", "last"}));
}
