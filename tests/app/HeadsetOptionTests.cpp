// The game with the head-mounted display switched on but no headset present: it reports that no
// headset was found and keeps running on its window as without the option; V still recentres and
// Escape ends the game through the full teardown.
#include "tests/support/GameProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
TEST(HeadsetOption, WithoutHeadsetTheGameRunsOnItsWindow)
{
    GameProcess game;
    const std::string folder =
        GameProcess::PrepareFolder("headset_option", {".Debug", "bool ConsoleLogFile true", "bool CloseIfLogOnly true",
                                                      ".Oculus", "bool Enable true"});
    ASSERT_TRUE(game.Start(folder));
    ASSERT_NE(game.WaitForWindow(), nullptr) << game.ReadOutput();
    ASSERT_TRUE(game.WaitForScene()) << game.ReadLog("console");

    // Releasing V asks for a recentre.
    ASSERT_TRUE(game.PressKey('V'));
    EXPECT_TRUE(game.WaitForLog("Recenter Pose")) << game.ReadLog("console");

    ASSERT_TRUE(game.PressKey(VK_ESCAPE));
    ASSERT_TRUE(game.WaitForExit()) << "Escape did not end the game\n" << game.ReadLog("console") << game.ReadOutput();
    EXPECT_EQ(game.GetExitCode(), 0u) << game.ReadOutput();

    const std::string console = game.ReadLog("console");
    EXPECT_NE(console.find("No Rift detected."), std::string::npos) << console;
    EXPECT_EQ(console.find("Window was scaled down"), std::string::npos) << console;
    EXPECT_EQ(console.find("Not all Rift"), std::string::npos) << console;
}
}   // namespace
