/*
 * Runs the built game as a separate process through GameProcess, from a fresh folder whose config
 * writes the console log to a file. It ends the game in two ways: Escape after an F5 shader
 * reload, and closing the window. Each test waits for the window and the loaded scene, then for
 * the process to exit with code zero. The Escape test also reads the single console log for the
 * feature level and the reload message.
 */
#include "tests/support/GameProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Each test names its own folder so their logs stay apart. A failed start is recorded as a test
// failure, but the folder is still returned.
std::string StartGame(GameProcess& game, const std::string& name)
{
    const std::string folder =
        GameProcess::PrepareFolder(name, {".Debug", "bool ConsoleLogFile true", "bool CloseIfLogOnly true"});
    EXPECT_TRUE(game.Start(folder));
    return folder;
}

// For failure messages only: the first console log, or a marker when none exists.
std::string FirstConsoleLog(const GameProcess& game)
{
    const std::vector<std::string> logs = game.FindLogFiles("console");
    return logs.empty() ? std::string("(no console log)\n") : GameProcess::ReadFile(logs[0]);
}
}   // namespace

TEST(GameRun, EscapeEndsTheGameThroughTheFullTeardownWithExitCodeZero)
{
    GameProcess game;
    StartGame(game, "run_escape");
    ASSERT_NE(game.WaitForWindow(), nullptr) << game.ReadOutput();
    ASSERT_TRUE(game.WaitForScene()) << FirstConsoleLog(game);
    // F5 reloads the shaders.
    ASSERT_TRUE(game.PressKey(VK_F5));
    EXPECT_TRUE(game.WaitForLog("Shader reloaded.")) << "F5 did not reload the shaders\n" << FirstConsoleLog(game);

    ASSERT_TRUE(game.PressKey(VK_ESCAPE));
    ASSERT_TRUE(game.WaitForExit()) << "Escape did not end the game\n" << FirstConsoleLog(game) << game.ReadOutput();
    EXPECT_EQ(game.GetExitCode(), 0u) << game.ReadOutput();

    const std::vector<std::string> logs = game.FindLogFiles("console");
    // A single console log, numbered 000, shows the run wrote exactly one file.
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("console_000.txt"), std::string::npos);
    const std::string console = GameProcess::ReadFile(logs[0]);
    EXPECT_NE(console.find("DirectX Feature level 11.1"), std::string::npos) << console;
    EXPECT_NE(console.find("Shader reloaded."), std::string::npos) << console;
}

TEST(GameRun, ClosingTheWindowEndsTheGameWithExitCodeZero)
{
    GameProcess game;
    StartGame(game, "run_close");
    ASSERT_NE(game.WaitForWindow(), nullptr) << game.ReadOutput();
    // The window exists before the application listens to it: close it once the scene runs.
    ASSERT_TRUE(game.WaitForScene()) << FirstConsoleLog(game);
    game.Close();
    ASSERT_TRUE(game.WaitForExit()) << "closing the window did not end the game\n" << FirstConsoleLog(game);
    EXPECT_EQ(game.GetExitCode(), 0u) << game.ReadOutput();
}
