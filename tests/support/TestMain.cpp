// The main of every test executable.
//
// Under Wine, a process that used Direct3D with a window can be killed while it tears itself down
// at exit (Wine and Mesa race there), after every result has been printed. So once the tests have
// run, the process prints a closing line and ends at once with their result. The closing line tells
// scripts/test a process Wine killed after its tests passed from one whose tests failed. A test that
// checks what happens at a normal process exit runs its child with ENGINE_TEST_NORMAL_EXIT set.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    // Not after a listing: test discovery reads that output.
    if (!GTEST_FLAG_GET(list_tests))
        std::printf("[ TestMain ] all tests done, result %d\n", result);
    std::fflush(stdout);
    std::fflush(stderr);
    if (GetEnvironmentVariableA("ENGINE_TEST_NORMAL_EXIT", nullptr, 0) == 0)
        TerminateProcess(GetCurrentProcess(), static_cast<UINT>(result));
    return result;
}
