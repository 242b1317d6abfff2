// The running game's sky at noon, dusk and midnight: the game is started with its clock stopped
// at each time, its window is captured and the frames are compared the way a player sees them.
#include "tests/support/GameProcess.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
constexpr DWORD kWindowTimeoutMs = 60000;
constexpr int kLoadAttempts = 60;
constexpr DWORD kAttemptMs = 1000;
// Frames drawn after the scene came up before the capture.
constexpr DWORD kSettleMs = 3000;

struct Frame
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bgra;   // rows top to bottom

    // Mean of a channel (0 blue, 1 green, 2 red) over the rectangle given as fractions of the frame.
    double Mean(int channel, double left, double top, double right, double bottom) const
    {
        double sum = 0.0;
        int count = 0;
        for (int y = int(top * height); y < int(bottom * height); ++y)
            for (int x = int(left * width); x < int(right * width); ++x, ++count)
                sum += bgra[(size_t(y) * width + x) * 4 + channel];
        return count ? sum / count / 255.0 : 0.0;
    }
};

Frame CaptureClientArea(HWND window)
{
    Frame frame;
    RECT client{};
    GetClientRect(window, &client);
    frame.width = client.right;
    frame.height = client.bottom;
    if (frame.width <= 0 || frame.height <= 0)
        return frame;
    HDC source = GetDC(window);
    HDC memory = CreateCompatibleDC(source);
    HBITMAP bitmap = CreateCompatibleBitmap(source, frame.width, frame.height);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, frame.width, frame.height, source, 0, 0, SRCCOPY);
    SelectObject(memory, previous);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = frame.width;
    info.bmiHeader.biHeight = -frame.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    frame.bgra.resize(size_t(frame.width) * frame.height * 4);
    GetDIBits(memory, bitmap, 0, UINT(frame.height), frame.bgra.data(), &info, DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, source);
    return frame;
}

// Starts the game at the time of day with the clock stopped, waits for the scene and the star sky,
// captures the window and ends the game.
Frame ShotAt(const std::string& name, int hour, int minute)
{
    GameProcess game;
    const std::string folder = GameProcess::PrepareFolder(
        name, {".Debug", "bool ConsoleLogFile true", "bool ShowLayer false", ".Clock", "float TimeFactor 0.0",
               "int StartHour " + std::to_string(hour), "int StartMinute " + std::to_string(minute),
               "int StartSeconds 0", ".World", "float Latitude 0.0", "enum TimeOfYear 2"});
    Frame frame;
    if (!game.Start(folder))
    {
        ADD_FAILURE() << "the game did not start";
        return frame;
    }
    HWND window = game.WaitForWindow(kWindowTimeoutMs);
    if (!window)
    {
        ADD_FAILURE() << "no game window\n" << game.ReadOutput();
        return frame;
    }
    bool loaded = false;
    for (int attempt = 0; attempt < kLoadAttempts && !loaded; ++attempt)
    {
        Sleep(kAttemptMs);
        const std::vector<std::string> logs = game.FindLogFiles("console");
        loaded = !logs.empty() &&
                 GameProcess::ReadFile(logs[0]).find("Finished creating star noise.") != std::string::npos;
    }
    EXPECT_TRUE(loaded) << name << ": the star sky was not made\n" << game.ReadOutput();
    Sleep(kSettleMs);
    frame = CaptureClientArea(window);
    for (int attempt = 0; attempt < 30; ++attempt)
    {
        game.Close();
        if (game.WaitForExit(2000))
            break;
    }
    return frame;
}

TEST(GameSky, NoonDuskAndMidnightLookAsAPlayerExpects)
{
    // Latitude 0 without tilt: at noon the sun stands overhead, at 18:00 it sets ahead of the
    // camera (which looks along +z), at midnight it is straight below and the stars are out.
    const Frame noon = ShotAt("sky_noon", 12, 12);
    const Frame dusk = ShotAt("sky_dusk", 18, 0);
    const Frame midnight = ShotAt("sky_midnight", 0, 12);
    for (const Frame* frame : {&noon, &dusk, &midnight})
        ASSERT_GT(frame->width * frame->height, 0);

    // The upper part of the view is sky: bright and blue at noon.
    const double noonBlue = noon.Mean(0, 0.1, 0.05, 0.9, 0.3);
    const double noonRed = noon.Mean(2, 0.1, 0.05, 0.9, 0.3);
    EXPECT_GT(noonBlue, 0.45);
    EXPECT_GT(noonBlue, noonRed + 0.1);

    // At dusk the sky ahead, low over the horizon, glows warm and the upper sky is darker than at noon.
    const double duskRed = dusk.Mean(2, 0.3, 0.3, 0.7, 0.48);
    const double duskBlue = dusk.Mean(0, 0.3, 0.3, 0.7, 0.48);
    EXPECT_GT(duskRed, duskBlue);
    EXPECT_LT(dusk.Mean(0, 0.1, 0.05, 0.9, 0.3), noonBlue - 0.1);

    // At midnight the sky is dark, with stars: single texels far brighter than the sky around them.
    const double nightLight = (midnight.Mean(0, 0.1, 0.05, 0.9, 0.3) + midnight.Mean(1, 0.1, 0.05, 0.9, 0.3) +
                               midnight.Mean(2, 0.1, 0.05, 0.9, 0.3)) / 3.0;
    EXPECT_LT(nightLight, 0.1);
    int stars = 0;
    for (int y = int(0.05 * midnight.height); y < int(0.35 * midnight.height); ++y)
    {
        for (int x = 1; x + 1 < midnight.width; ++x)
        {
            const uint8_t* texel = &midnight.bgra[(size_t(y) * midnight.width + x) * 4];
            const int brightness = std::max({texel[0], texel[1], texel[2]});
            const int left = std::max({texel[-4], texel[-3], texel[-2]});
            stars += brightness > 40 && brightness > left + 20;
        }
    }
    EXPECT_GT(stars, 5);
}
}   // namespace
