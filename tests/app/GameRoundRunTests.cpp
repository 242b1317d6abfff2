// The game played through its window: name entry, Enter, the countdown, play with the mouse
// turning the view, and Escape.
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

bool LogHas(const GameProcess& game, const std::string& text)
{
    return ConsoleLog(game).find(text) != std::string::npos;
}

// The heading of the last "View heading" line, or 0 without one.
double LastHeading(const std::string& log)
{
    const std::string marker = "View heading ";
    const size_t at = log.rfind(marker);
    return at == std::string::npos ? 0.0 : std::stod(log.substr(at + marker.size()));
}
}   // namespace

TEST(GameRound, NameEnterCountdownPlayMouseLookAndEscape)
{
    GameProcess game;
    const std::string folder =
        GameProcess::PrepareFolder("round_play", {".Debug", "bool ConsoleLogFile true", "bool CloseIfLogOnly true",
                                                  "float FixedTimeEventsSpan 0.5"});
    ASSERT_TRUE(game.Start(folder));
    HWND window = game.WaitForWindow(kWindowTimeoutMs);
    ASSERT_NE(window, nullptr) << game.ReadOutput();

    // F5 answers once the scene has loaded and the name prompt is up.
    ASSERT_TRUE(game.WaitForScene(kAttempts, kAttemptMs)) << ConsoleLog(game);
    // Enter alone keeps the prompt: the typed name is what counts, so type one first.
    EXPECT_FALSE(LogHas(game, "Round state: countdown"));

    // A window of a test running beside this one can take the focus, and the game reads no keys
    // while its window is inactive: type the name again until the countdown starts.
    ASSERT_TRUE(game.TypeNameUntilCountdown("ZED", kAttempts, kAttemptMs)) << ConsoleLog(game);
    ASSERT_TRUE(game.WaitForLog("Round state: playing", 10, kAttemptMs)) << ConsoleLog(game);

    // The mouse: the game reads the cursor while its window is active and the cursor tracked,
    // puts it back into the middle every frame ("Control.CatchMouse"), and turns by the movement.
    bool turned = false;
    for (int attempt = 0; attempt < 10 && !turned; ++attempt)
    {
        PostMessageW(window, WM_ACTIVATE, WA_ACTIVE, 0);
        PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
        Sleep(300);
        RECT client{};
        GetClientRect(window, &client);
        POINT centre{(client.right - client.left) / 2, (client.bottom - client.top) / 2};
        ClientToScreen(window, &centre);
        SetCursorPos(centre.x + 150, centre.y);
        Sleep(kAttemptMs);
        const double heading = LastHeading(ConsoleLog(game));
        turned = heading > 1.0;
    }
    EXPECT_TRUE(turned) << "moving the mouse right did not turn the view right\n" << ConsoleLog(game);

    ASSERT_TRUE(game.PressUntilExit(VK_ESCAPE, kAttempts, kAttemptMs)) << "Escape did not end the game\n" << ConsoleLog(game) << game.ReadOutput();
    EXPECT_EQ(game.GetExitCode(), 0u) << game.ReadOutput();
}
