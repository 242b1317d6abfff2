// The main of every test executable.
//
// Under Wine, a process that used Direct3D with a window can be killed while it tears itself down
// at exit (Wine and Mesa race there), after every result has been printed. So once the tests have
// run, the process prints a closing line and ends at once with their result. A test that checks
// what happens at a normal process exit runs its child with ENGINE_TEST_NORMAL_EXIT set.
//
// scripts/wine-test reads each case's verdict from GoogleTest's XML report, never from the text
// the process prints (any thread of the code under test may write there, in the middle of a line).
// The XML is written only once every test has run, so with ENGINE_TEST_JOURNAL naming a file the
// process also keeps a journal there, a line a record, each written and flushed as it happens:
//     program
//     start Suite.Case
//     end Suite.Case passed|failed|skipped
//     suite-failed Suite                  (its SetUpTestSuite or TearDownTestSuite failed)
//     done <result>                       (every test has run; RUN_ALL_TESTS's result)
// A process that dies part-way leaves the journal of what it reached.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>

namespace
{
const char* const kJournalVariable = "ENGINE_TEST_JOURNAL";

// Appends whole lines to the journal file; each goes to the file before the call returns.
class Journal
{
public:
    // Opens the file the environment names, and takes the name out of the environment so that a
    // test executable started as a child of a test keeps no journal in the same file.
    Journal()
    {
        const DWORD length = GetEnvironmentVariableA(kJournalVariable, nullptr, 0);
        if (length == 0)
            return;
        std::string path(length, '\0');
        path.resize(GetEnvironmentVariableA(kJournalVariable, &path[0], length));
        SetEnvironmentVariableA(kJournalVariable, nullptr);
        file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            std::fprintf(stderr, "[ TestMain ] cannot write the journal %s (error %lu)\n", path.c_str(),
                         GetLastError());
    }
    ~Journal()
    {
        if (IsOpen())
            CloseHandle(file);
    }
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    bool IsOpen() const { return file != INVALID_HANDLE_VALUE; }

    void Write(const std::string& record)
    {
        if (!IsOpen())
            return;
        const std::string line = record + "\n";
        DWORD written = 0;
        WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
        FlushFileBuffers(file);
    }

private:
    HANDLE file = INVALID_HANDLE_VALUE;
};

class JournalListener : public ::testing::EmptyTestEventListener
{
public:
    explicit JournalListener(Journal& journal) : journal(journal) {}

    void OnTestProgramStart(const ::testing::UnitTest&) override { journal.Write("program"); }
    void OnTestStart(const ::testing::TestInfo& test) override { journal.Write("start " + FullName(test)); }
    void OnTestEnd(const ::testing::TestInfo& test) override
    {
        const ::testing::TestResult& result = *test.result();
        const char* verdict = result.Failed() ? "failed" : result.Skipped() ? "skipped" : "passed";
        journal.Write("end " + FullName(test) + " " + verdict);
    }
    void OnTestSuiteEnd(const ::testing::TestSuite& suite) override
    {
        if (suite.ad_hoc_test_result().Failed())
            journal.Write(std::string("suite-failed ") + suite.name());
    }

private:
    static std::string FullName(const ::testing::TestInfo& test)
    {
        return std::string(test.test_suite_name()) + "." + test.name();
    }

    Journal& journal;
};
}   // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    Journal journal;
    // Owned by GoogleTest's listener list from here on.
    if (journal.IsOpen() && !GTEST_FLAG_GET(list_tests))
        ::testing::UnitTest::GetInstance()->listeners().Append(new JournalListener(journal));
    int result = RUN_ALL_TESTS();
    // Not after a listing: a person may read that output.
    if (!GTEST_FLAG_GET(list_tests))
    {
        std::printf("[ TestMain ] all tests done, result %d\n", result);
        journal.Write("done " + std::to_string(result));
    }
    std::fflush(stdout);
    std::fflush(stderr);
    if (GetEnvironmentVariableA("ENGINE_TEST_NORMAL_EXIT", nullptr, 0) == 0)
        TerminateProcess(GetCurrentProcess(), static_cast<UINT>(result));
    return result;
}
