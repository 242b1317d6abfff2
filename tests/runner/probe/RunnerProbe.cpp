// The test executable of the test runner's own tests (tests/runner/test_wine_test.py): cases with
// known verdicts, run while another thread writes into the output in the middle of a line, and a
// table whose process ends inside one of its cases.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>

namespace
{
// A log line's text, written without its line feed (which a second write would add).
const char* const kHalfALine = " Error: HTTP request failed: WinHttpSendRequest failed (12029): could not connect";

void WriteHalfALineFromAnotherThread()
{
    std::thread writer(
        []
        {
            std::fputs(kHalfALine, stdout);
            std::fflush(stdout);
        });
    writer.join();
}

// GoogleTest's own printer, with half a line written by another thread just before it marks the
// start and the end of each case: its markers then never begin a line.
class ChatteringPrinter : public ::testing::TestEventListener
{
public:
    explicit ChatteringPrinter(::testing::TestEventListener* printer) : printer(printer) {}

    void OnTestProgramStart(const ::testing::UnitTest& test) override { printer->OnTestProgramStart(test); }
    void OnTestIterationStart(const ::testing::UnitTest& test, int iteration) override
    {
        printer->OnTestIterationStart(test, iteration);
    }
    void OnEnvironmentsSetUpStart(const ::testing::UnitTest& test) override { printer->OnEnvironmentsSetUpStart(test); }
    void OnEnvironmentsSetUpEnd(const ::testing::UnitTest& test) override { printer->OnEnvironmentsSetUpEnd(test); }
    void OnTestSuiteStart(const ::testing::TestSuite& suite) override { printer->OnTestSuiteStart(suite); }
    void OnTestStart(const ::testing::TestInfo& test) override
    {
        WriteHalfALineFromAnotherThread();
        printer->OnTestStart(test);
    }
    void OnTestPartResult(const ::testing::TestPartResult& result) override { printer->OnTestPartResult(result); }
    void OnTestEnd(const ::testing::TestInfo& test) override
    {
        WriteHalfALineFromAnotherThread();
        printer->OnTestEnd(test);
    }
    void OnTestSuiteEnd(const ::testing::TestSuite& suite) override { printer->OnTestSuiteEnd(suite); }
    void OnEnvironmentsTearDownStart(const ::testing::UnitTest& test) override
    {
        printer->OnEnvironmentsTearDownStart(test);
    }
    void OnEnvironmentsTearDownEnd(const ::testing::UnitTest& test) override
    {
        printer->OnEnvironmentsTearDownEnd(test);
    }
    void OnTestIterationEnd(const ::testing::UnitTest& test, int iteration) override
    {
        printer->OnTestIterationEnd(test, iteration);
    }
    void OnTestProgramEnd(const ::testing::UnitTest& test) override { printer->OnTestProgramEnd(test); }

private:
    std::unique_ptr<::testing::TestEventListener> printer;
};

// Before main: the default printer exists once GoogleTest's instance does.
const bool kChatteringPrinterInstalled = []
{
    ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
    listeners.Append(new ChatteringPrinter(listeners.Release(listeners.default_result_printer())));
    return true;
}();

enum class Outcome
{
    Pass,
    Fail,
    Skip,
    EndTheProcess,
};

void Act(Outcome outcome)
{
    switch (outcome)
    {
    case Outcome::Pass:
        SUCCEED();
        break;
    case Outcome::Fail:
        ADD_FAILURE() << "this case fails on purpose";
        break;
    case Outcome::Skip:
        GTEST_SKIP() << "this case skips on purpose";
    case Outcome::EndTheProcess:
        std::fflush(stdout);
        // Ends the process as a crash would: no report, no closing line.
        TerminateProcess(GetCurrentProcess(), 3);
        break;
    }
}

// "Passes0", "Fails1", ...: what the case does and its place in the table.
std::string CaseName(const ::testing::TestParamInfo<Outcome>& info)
{
    const char* const names[] = {"Passes", "Fails", "Skips", "EndsTheProcess"};
    return names[static_cast<int>(info.param)] + std::to_string(info.index);
}

class Chatter : public ::testing::TestWithParam<Outcome>
{
};

TEST_P(Chatter, EndsAsItsParameterSays)
{
    Act(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Verdicts, Chatter,
                         ::testing::Values(Outcome::Pass, Outcome::Fail, Outcome::Skip, Outcome::Pass), CaseName);

class Dying : public ::testing::TestWithParam<Outcome>
{
};

TEST_P(Dying, EndsAsItsParameterSays)
{
    Act(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Process, Dying, ::testing::Values(Outcome::Pass, Outcome::EndTheProcess, Outcome::Pass),
                         CaseName);

TEST(Single, Passes)
{
    SUCCEED();
}
TEST(Single, Fails)
{
    ADD_FAILURE() << "this case fails on purpose";
}
TEST(Single, Skips)
{
    GTEST_SKIP() << "this case skips on purpose";
}
}   // namespace
