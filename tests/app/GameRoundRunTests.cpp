// The game played through its window: name entry, Enter, the countdown, play with the mouse
// turning the view, and Escape.
#include "tests/support/GameProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
bool LogHas(const GameProcess& game, const std::string& text)
{
    return game.ReadLog("console").find(text) != std::string::npos;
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
    // The cursor is not put back into the middle every frame ("Control.CatchMouse" false): the
    // test's one move of the cursor cannot then fall between the game's reading of the cursor and
    // its recentring, and the view turns by exactly that move.
    const std::string folder =
        GameProcess::PrepareFolder("round_play", {".Debug", "bool ConsoleLogFile true", "bool CloseIfLogOnly true",
                                                  "float FixedTimeEventsSpan 0.5", ".Control", "bool CatchMouse false"});
    ASSERT_TRUE(game.Start(folder));
    HWND window = game.WaitForWindow();
    ASSERT_NE(window, nullptr) << game.ReadOutput();
    ASSERT_TRUE(game.WaitForScene()) << game.ReadLog("console");

    // The name prompt waits for Enter.
    ASSERT_TRUE(game.WaitForFrame());
    EXPECT_FALSE(LogHas(game, "Round state: countdown"));

    ASSERT_TRUE(game.StartRound("ZED")) << game.ReadLog("console");

    // The mouse: the game reads the cursor while its window is active and the cursor tracked
    // (from the first mouse message on), and turns by its movement.
    PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    ASSERT_TRUE(game.WaitForFrame());
    RECT client{};
    GetClientRect(window, &client);
    POINT centre{(client.right - client.left) / 2, (client.bottom - client.top) / 2};
    ClientToScreen(window, &centre);
    ASSERT_TRUE(SetCursorPos(centre.x + 150, centre.y));
    // The heading is logged every half second of play.
    const ULONGLONG end = GetTickCount64() + GameProcess::kWaitMs;
    double heading = 0.0;
    while (heading <= 1.0 && GetTickCount64() < end)
    {
        Sleep(50);
        heading = LastHeading(game.ReadLog("console"));
    }
    EXPECT_GT(heading, 1.0) << "moving the mouse right did not turn the view right\n" << game.ReadLog("console");

    ASSERT_TRUE(game.PressKey(VK_ESCAPE));
    ASSERT_TRUE(game.WaitForExit()) << "Escape did not end the game\n" << game.ReadLog("console") << game.ReadOutput();
    EXPECT_EQ(game.GetExitCode(), 0u) << game.ReadOutput();
}
