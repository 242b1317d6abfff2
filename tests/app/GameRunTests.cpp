#include "tests/support/GameProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr DWORD kWindowTimeoutMs = 60000;
constexpr int kAttempts = 30;
constexpr DWORD kAttemptMs = 2000;

std::string StartGame(GameProcess& game, const std::string& name)
{
    const std::string folder =
        GameProcess::PrepareFolder(name, {".Debug", "bool ConsoleLogFile true", "bool CloseIfLogOnly true"});
    EXPECT_TRUE(game.Start(folder));
    return folder;
}

std::string ConsoleLog(const GameProcess& game)
{
    const std::vector<std::string> logs = game.FindLogFiles("console");
    return logs.empty() ? std::string("(no console log)\n") : GameProcess::ReadFile(logs[0]);
}
}   // namespace

TEST(GameRun, EscapeEndsTheGameThroughTheFullTeardownWithExitCodeZero)
{
    GameProcess game;
    StartGame(game, "run_escape");
    ASSERT_NE(game.WaitForWindow(kWindowTimeoutMs), nullptr) << game.ReadOutput();
    // F5 reloads the shaders once the scene has loaded (earlier presses are ignored).
    EXPECT_TRUE(game.WaitForScene(kAttempts, kAttemptMs)) << "F5 did not reload the shaders\n" << ConsoleLog(game);

    // The window exists before the keys are bound: repeat the key until the game has seen it.
    ASSERT_TRUE(game.PressUntilExit(VK_ESCAPE, kAttempts, kAttemptMs)) << "Escape did not end the game\n" << ConsoleLog(game) << game.ReadOutput();
    EXPECT_EQ(game.GetExitCode(), 0u) << game.ReadOutput();

    const std::vector<std::string> logs = game.FindLogFiles("console");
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
    ASSERT_NE(game.WaitForWindow(kWindowTimeoutMs), nullptr) << game.ReadOutput();
    // The window exists before the application listens to it: repeat the request until it is seen.
    ASSERT_TRUE(game.CloseUntilExit(kAttempts, kAttemptMs)) << "closing the window did not end the game";
    EXPECT_EQ(game.GetExitCode(), 0u) << game.ReadOutput();
}
