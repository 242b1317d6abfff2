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

    bool IsAllZero() const
    {
        for (uint8_t value : bgra)
            if (value != 0)
                return false;
        return true;
    }

    bool SameAs(const Frame& other) const
    {
        return width == other.width && height == other.height && bgra == other.bgra;
    }

    // Brightness (largest channel, 0..1) of every texel in the rectangle given as fractions of the frame.
    std::vector<double> Brightness(double left, double top, double right, double bottom) const
    {
        std::vector<double> values;
        for (int y = int(top * height); y < int(bottom * height); ++y)
            for (int x = int(left * width); x < int(right * width); ++x)
            {
                const uint8_t* texel = &bgra[(size_t(y) * width + x) * 4];
                values.push_back(std::max({texel[0], texel[1], texel[2]}) / 255.0);
            }
        return values;
    }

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

// Starts the game at the time of day with the clock stopped and the mouse look off (and the extra
// configuration lines), waits for the scene, captures the window and ends the game. The console log
// goes to log when given.
Frame ShotAt(const std::string& name, int hour, int minute, const std::vector<std::string>& extra = {},
             std::string* log = nullptr)
{
    GameProcess game;
    std::vector<std::string> lines = {
        ".Debug", "bool ConsoleLogFile true", "bool ShowLayer false", ".Clock", "float TimeFactor 0.0",
        "int StartHour " + std::to_string(hour), "int StartMinute " + std::to_string(minute), "int StartSeconds 0",
        ".World", "float Latitude 0.0", "enum TimeOfYear 2", ".Control", "float Lookspeed 0.0"};
    lines.insert(lines.end(), extra.begin(), extra.end());
    const std::string folder = GameProcess::PrepareFolder(name, lines);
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
    // F5 reloads the shaders only once the scene has loaded: its log line says the game is running.
    bool loaded = false;
    for (int attempt = 0; attempt < kLoadAttempts && !loaded; ++attempt)
    {
        game.PressKey(VK_F5);
        Sleep(kAttemptMs);
        const std::vector<std::string> logs = game.FindLogFiles("console");
        loaded = !logs.empty() && GameProcess::ReadFile(logs[0]).find("Shader reloaded.") != std::string::npos;
    }
    EXPECT_TRUE(loaded) << name << ": the scene did not load\n" << game.ReadOutput();
    // What the name prompt looks like: a capture still showing it was taken before the round's
    // first frames reached the screen.
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    Sleep(kSettleMs);
    const Frame prompt = CaptureClientArea(window);
    // The name prompt covers the view: a typed name and Enter start the countdown, and the round
    // shows the sky behind the HUD. A window of a test running beside this one can take the focus,
    // so the name is typed again until the round plays.
    bool playing = false;
    for (int attempt = 0; attempt < kLoadAttempts && !playing; ++attempt)
    {
        for (UINT key : {UINT('S'), UINT('K'), UINT('Y'), UINT(VK_RETURN)})
        {
            game.PressKey(key);
            Sleep(100);
        }
        for (int wait = 0; wait < 10 && !playing; ++wait)
        {
            Sleep(kAttemptMs);
            const std::vector<std::string> logs = game.FindLogFiles("console");
            playing = !logs.empty() &&
                      GameProcess::ReadFile(logs[0]).find("Round state: playing") != std::string::npos;
        }
    }
    EXPECT_TRUE(playing) << name << ": the round did not start\n" << game.ReadOutput();
    // The capture reads the screen where the window is: tests running beside this one open windows
    // of their own, so this one is kept above them. The window may still show the splash image for
    // a moment after loading: the later capture counts.
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    Sleep(kSettleMs);
    frame = CaptureClientArea(window);
    Sleep(kSettleMs);
    frame = CaptureClientArea(window);
    // A capture taken while the window is not yet on the screen reads back all zeros (no sky, HUD
    // or floor is ever black everywhere), one taken before the round's frames arrived still shows
    // the prompt: such a capture is taken again.
    for (int attempt = 0; attempt < 10 && (frame.IsAllZero() || (!prompt.IsAllZero() && frame.SameAs(prompt)));
         ++attempt)
    {
        SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
        Sleep(kAttemptMs);
        frame = CaptureClientArea(window);
    }
    for (int attempt = 0; attempt < 30; ++attempt)
    {
        game.Close();
        if (game.WaitForExit(2000))
            break;
    }
    if (log)
    {
        const std::vector<std::string> logs = game.FindLogFiles("console");
        *log = logs.empty() ? std::string() : GameProcess::ReadFile(logs[0]);
    }
    return frame;
}

// The lines of a log that report an error, from the word on (without what precedes it) and without
// trailing blanks.
std::vector<std::string> ErrorLines(const std::string& log)
{
    std::vector<std::string> errors;
    size_t start = 0;
    while (start < log.size())
    {
        size_t end = log.find('\n', start);
        if (end == std::string::npos)
            end = log.size();
        std::string line = log.substr(start, end - start);
        const size_t word = line.find("Error");
        if (word != std::string::npos)
        {
            line = line.substr(word);
            line.erase(line.find_last_not_of(" \r\t") + 1);
            errors.push_back(line);
        }
        start = end + 1;
    }
    return errors;
}

TEST(GameSky, NoonDuskAndMidnightLookAsAPlayerExpects)
{
    // Latitude 0 without tilt: at noon the sun stands overhead, at 18:00 it sets ahead of the
    // camera (which looks along +z), at midnight it is straight below and the stars are out.
    const Frame midnight = ShotAt("sky_midnight", 0, 12);
    const Frame noon = ShotAt("sky_noon", 12, 12);
    const Frame dusk = ShotAt("sky_dusk", 18, 0);
    for (const Frame* frame : {&noon, &dusk, &midnight})
        ASSERT_GT(frame->width * frame->height, 0);
    // The desktop would not hand out the window's pixels (a capture that stays all zeros): nothing
    // about the sky can be told from that, so the run says so instead of judging it.
    for (const Frame* frame : {&noon, &dusk, &midnight})
        if (frame->IsAllZero())
            GTEST_SKIP() << "a game window could not be captured: every pixel read back zero";

    // The upper part of the view is sky: bright and blue at noon.
    const double noonBlue = noon.Mean(0, 0.1, 0.05, 0.9, 0.3);
    const double noonRed = noon.Mean(2, 0.1, 0.05, 0.9, 0.3);
    EXPECT_GT(noonBlue, 0.45);
    EXPECT_GT(noonBlue, noonRed + 0.1);

    // At dusk the sky low ahead is warmer than at noon, the setting sun shines near white in it,
    // and the upper sky is darker than at noon.
    const double duskWarmth = dusk.Mean(2, 0.3, 0.4, 0.7, 0.49) - dusk.Mean(0, 0.3, 0.4, 0.7, 0.49);
    const double noonWarmth = noon.Mean(2, 0.3, 0.4, 0.7, 0.49) - noon.Mean(0, 0.3, 0.4, 0.7, 0.49);
    EXPECT_GT(duskWarmth, noonWarmth + 0.05);
    const std::vector<double> horizon = dusk.Brightness(0.4, 0.4, 0.6, 0.5);
    EXPECT_GT(*std::max_element(horizon.begin(), horizon.end()), 0.9);
    EXPECT_LT(dusk.Mean(0, 0.1, 0.05, 0.9, 0.3), noonBlue - 0.05);

    // At midnight the sky itself is dark (its median texel), with stars: single texels far brighter
    // than the sky beside them.
    std::vector<double> night = midnight.Brightness(0.1, 0.05, 0.9, 0.3);
    std::nth_element(night.begin(), night.begin() + night.size() / 2, night.end());
    const double nightSky = night[night.size() / 2];
    std::vector<double> day = noon.Brightness(0.1, 0.05, 0.9, 0.3);
    std::nth_element(day.begin(), day.begin() + day.size() / 2, day.end());
    EXPECT_LT(nightSky, 0.3);
    EXPECT_LT(nightSky, 0.4 * day[day.size() / 2]);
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
// The scattered sky of the running game (scattering switched on for the run): bluish above at noon,
// red near the horizon below the setting sun, and no error logged that the plain sky's run does not
// log as well (the machine's missing sound and gesture devices).
TEST(GameSky, ScatteredSkyIsBlueAtNoonAndRedLowAtSunset)
{
    const std::vector<std::string> scattering = {".ALS", "bool Enable true"};
    std::string plainLog, noonLog, sunsetLog;
    const Frame plain = ShotAt("sky_plain_noon", 12, 12, {}, &plainLog);
    const Frame noon = ShotAt("sky_scattered_noon", 12, 12, scattering, &noonLog);
    const Frame sunset = ShotAt("sky_scattered_sunset", 18, 0, scattering, &sunsetLog);
    for (const Frame* frame : {&plain, &noon, &sunset})
        ASSERT_GT(frame->width * frame->height, 0);
    for (const Frame* frame : {&plain, &noon, &sunset})
        if (frame->IsAllZero())
            GTEST_SKIP() << "a game window could not be captured: every pixel read back zero";

    EXPECT_EQ(plainLog.find("light scattering on"), std::string::npos);
    const std::vector<std::string> expected = ErrorLines(plainLog);
    for (const std::string* log : {&noonLog, &sunsetLog})
    {
        EXPECT_NE(log->find("Round state: playing"), std::string::npos);
        EXPECT_NE(log->find("light scattering on"), std::string::npos);
        for (const std::string& line : ErrorLines(*log))
            EXPECT_NE(std::find(expected.begin(), expected.end(), line), expected.end()) << line;
    }

    const double noonBlue = noon.Mean(0, 0.1, 0.05, 0.9, 0.3);
    const double noonRed = noon.Mean(2, 0.1, 0.05, 0.9, 0.3);
    EXPECT_GT(noonBlue, 0.1);
    EXPECT_GT(noonBlue, 1.3 * noonRed);
    const double sunsetRed = sunset.Mean(2, 0.3, 0.4, 0.7, 0.49);
    const double sunsetBlue = sunset.Mean(0, 0.3, 0.4, 0.7, 0.49);
    const double noonLowRed = noon.Mean(2, 0.3, 0.4, 0.7, 0.49);
    const double noonLowBlue = noon.Mean(0, 0.3, 0.4, 0.7, 0.49);
    EXPECT_GT(sunsetRed, sunsetBlue);
    EXPECT_GT(sunsetRed - sunsetBlue, noonLowRed - noonLowBlue + 0.05);
}
}   // namespace
