// The game started with settings that would stop it: a dash without speed, a whirl without
// duration and a spawn interval cut by more than itself. Each is refused with a warning that names
// its key, and the game plays a round through its window to the end screen and quits on Escape.
#include "tests/support/GameProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(SettingsRefusal, RefusedSettingsAreNamedAndARoundPlaysToItsEnd)
{
    GameProcess game;
    const std::string folder = GameProcess::PrepareFolder(
        "refused_settings",
        {".Debug", "bool ConsoleLogFile true", "bool CloseIfLogOnly true", ".Player", "float DashSpeed 0",
         "float WhirlDuration 0", ".Enemy", "float SpawnIntervalDecrease 1.5"});
    ASSERT_TRUE(game.Start(folder));
    ASSERT_NE(game.WaitForWindow(), nullptr) << game.ReadOutput();
    ASSERT_TRUE(game.WaitForScene()) << game.ReadOutput();

    ASSERT_TRUE(game.Type("ZED"));
    ASSERT_TRUE(game.PressKey(VK_RETURN));
    ASSERT_TRUE(game.WaitForLog("Round state: countdown")) << game.ReadLog("console");
    ASSERT_TRUE(game.WaitForLog("Round state: playing")) << game.ReadLog("console");
    // The spawn settings are read as the round starts, in the frame that logged the state.
    ASSERT_TRUE(game.WaitForFrame());
    const std::string errors = game.ReadLog("errors");
    EXPECT_NE(errors.find("\"Player.DashSpeed\" must be greater than 0 (it is 0); using 30."), std::string::npos)
        << errors;
    EXPECT_NE(errors.find("\"Player.WhirlDuration\" must be greater than 0 (it is 0)"), std::string::npos) << errors;
    EXPECT_NE(errors.find("\"Enemy.SpawnIntervalDecrease\" must be at least 0 and below 1 (it is 1.5); using 0.1."),
              std::string::npos)
        << errors;

    // A dash and a whirl with the refused settings' defaults; the meter then drains to the end.
    ASSERT_TRUE(game.PressKey(VK_SHIFT));
    ASSERT_TRUE(game.WaitForFrame());
    ASSERT_TRUE(game.PressKey('E'));
    ASSERT_TRUE(game.WaitForLog("Round state: game over")) << game.ReadLog("console");

    ASSERT_TRUE(game.PressKey(VK_ESCAPE));
    ASSERT_TRUE(game.WaitForExit()) << "Escape did not end the game\n" << game.ReadLog("console");
    EXPECT_EQ(game.GetExitCode(), 0u) << game.ReadOutput();
}
