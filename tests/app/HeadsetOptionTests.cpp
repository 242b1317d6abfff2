// The game with the head-mounted display switched on but no headset present: it reports that no
// headset was found and keeps running on its window as without the option; V still recentres and
// Escape ends the game through the full teardown.
#include "tests/support/GameProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr DWORD kWindowTimeoutMs = 60000;
constexpr int kAttempts = 30;
constexpr DWORD kAttemptMs = 2000;

std::string ConsoleLog(const GameProcess& game)
{
    return game.ReadLog("console");
}

TEST(HeadsetOption, WithoutHeadsetTheGameRunsOnItsWindow)
{
    GameProcess game;
    const std::string folder =
        GameProcess::PrepareFolder("headset_option", {".Debug", "bool ConsoleLogFile true", "bool CloseIfLogOnly true",
                                                      ".Oculus", "bool Enable true"});
    ASSERT_TRUE(game.Start(folder));
    HWND window = game.WaitForWindow(kWindowTimeoutMs);
    ASSERT_NE(window, nullptr) << game.ReadOutput();

    // Releasing V asks for a recentre once the scene's camera exists.
    bool recentred = false;
    for (int attempt = 0; attempt < kAttempts && !recentred; ++attempt)
    {
        game.PressKey('V');
        Sleep(kAttemptMs);
        recentred = ConsoleLog(game).find("Recenter Pose") != std::string::npos;
    }
    EXPECT_TRUE(recentred) << ConsoleLog(game);

    ASSERT_TRUE(game.PressUntilExit(VK_ESCAPE, kAttempts, kAttemptMs)) << "Escape did not end the game\n" << ConsoleLog(game) << game.ReadOutput();
    EXPECT_EQ(game.GetExitCode(), 0u) << game.ReadOutput();

    const std::string console = ConsoleLog(game);
    EXPECT_NE(console.find("No Rift detected."), std::string::npos) << console;
    EXPECT_EQ(console.find("Window was scaled down"), std::string::npos) << console;
    EXPECT_EQ(console.find("Not all Rift"), std::string::npos) << console;
}
}   // namespace
