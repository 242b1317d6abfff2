// The running game's sky at noon, dusk and midnight: the game runs in the test process with its
// clock stopped at each time, and the frames it shows are compared the way a player sees them.
#include "GameSkyRun.h"

#include "tests/support/GameProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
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

struct PlainGameLogs
{
    std::string console;
    std::string errors;
};

// The game executable with the plain sky, asked to close as soon as its scene runs: it loads the
// scene, then ends. Its logs hold what the machine itself makes it report.
PlainGameLogs LoadPlainGame()
{
    PlainGameLogs logs;
    GameProcess game;
    const std::string folder =
        GameProcess::PrepareFolder("sky_plain_load", {".Debug", "bool ConsoleLogFile true", "bool ShowLayer false", ".ALS",
                                                        "bool Enable false"});
    if (!game.Start(folder))
    {
        ADD_FAILURE() << "the game did not start";
        return logs;
    }
    if (!game.WaitForWindow() || !game.WaitForScene())
    {
        ADD_FAILURE() << "no game window or no scene\n" << game.ReadOutput() << game.ReadLog("console");
        return logs;
    }
    game.Close();
    EXPECT_TRUE(game.WaitForExit()) << "the game did not end\n" << game.ReadOutput();
    logs.console = game.ReadLog("console");
    logs.errors = game.ReadLog("errors");
    return logs;
}

// The plain sky (scattering switched off for the run).
TEST(GameSky, NoonDuskAndMidnightLookAsAPlayerExpects)
{
    // Latitude 0 without tilt: at noon the sun stands overhead, at 18:00 it sets ahead of the
    // camera (which looks along +z), at midnight it is straight below and the stars are out.
    const SkyRun run = RunGameSky("sky_plain", {{0, 12}, {12, 12}, {18, 0}}, {".ALS", "bool Enable false"});
    ASSERT_EQ(run.frames.size(), 3u) << run.failure << "\n" << run.log;
    const SkyFrame& midnight = run.frames[0];
    const SkyFrame& noon = run.frames[1];
    const SkyFrame& dusk = run.frames[2];
    for (const SkyFrame* frame : {&noon, &dusk, &midnight})
        ASSERT_GT(frame->width * frame->height, 0);
    EXPECT_TRUE(run.playing);
    EXPECT_NE(run.log.find("Round state: playing"), std::string::npos);
    EXPECT_EQ(run.log.find("light scattering on"), std::string::npos);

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
// The scattered sky of the running game as it ships (scattering on): bluish above at noon,
// red near the horizon below the setting sun, and no error logged that the game with the plain sky
// does not log as well (the machine's missing sound and gesture devices).
TEST(GameSky, ScatteredSkyIsBlueAtNoonAndRedLowAtSunset)
{
    const SkyRun run = RunGameSky("sky_scattered", {{12, 12}, {18, 0}}, {".ALS", "bool Enable true"});
    ASSERT_EQ(run.frames.size(), 2u) << run.failure << "\n" << run.log;
    const SkyFrame& noon = run.frames[0];
    const SkyFrame& sunset = run.frames[1];
    for (const SkyFrame* frame : {&noon, &sunset})
        ASSERT_GT(frame->width * frame->height, 0);
    EXPECT_TRUE(run.playing);
    EXPECT_NE(run.log.find("Round state: playing"), std::string::npos);
    EXPECT_NE(run.log.find("light scattering on"), std::string::npos);
    const PlainGameLogs plain = LoadPlainGame();
    ASSERT_FALSE(plain.console.empty()) << "the plain game wrote no console log";
    EXPECT_EQ(plain.console.find("light scattering on"), std::string::npos);
    const std::vector<std::string> expected = ErrorLines(plain.errors);
    for (const std::string& line : ErrorLines(run.errors))
        EXPECT_NE(std::find(expected.begin(), expected.end(), line), expected.end()) << line;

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

// Largest change of any channel between horizontally or vertically neighbouring texels of the
// rectangle given as fractions of the frame, in 8-bit levels.
int LargestNeighbourStep(const SkyFrame& frame, double left, double top, double right, double bottom)
{
    int largest = 0;
    const auto texel = [&frame](int x, int y) { return &frame.bgra[(size_t(y) * frame.width + x) * 4]; };
    for (int y = int(top * frame.height); y + 1 < int(bottom * frame.height); ++y)
        for (int x = int(left * frame.width); x + 1 < int(right * frame.width); ++x)
            for (int channel = 0; channel < 3; ++channel)
            {
                const int here = texel(x, y)[channel];
                largest = std::max({largest, std::abs(texel(x + 1, y)[channel] - here),
                                    std::abs(texel(x, y + 1)[channel] - here)});
            }
    return largest;
}

double Median(std::vector<double> values)
{
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// The scattered glow around a low sun, the view turned onto the sun at 17:00 (18 degrees above the
// horizon): it falls off smoothly with the angle to the sun, so neighbouring texels of the 8-bit
// image differ by a level or two at most (a staircase along the epipolar slices jumped by 3 to 4
// levels every dozen texels). Beside the crosshair on both sides, clear of the HUD.
TEST(GameSky, GlowBesideALowSunChangesByNoMoreThanTwoLevelsBetweenNeighbours)
{
    const SkyRun run = RunGameSky("sky_low_sun", {{17, 0, true}}, {".ALS", "bool Enable true"});
    ASSERT_EQ(run.frames.size(), 1u) << run.failure << "\n" << run.log;
    const SkyFrame& frame = run.frames[0];
    ASSERT_EQ(frame.width, 1280);
    ASSERT_EQ(frame.height, 720);
    EXPECT_NE(run.log.find("light scattering on"), std::string::npos);

    // The glow is there: bright near the sun, much darker towards the sides.
    const double nearSun = frame.Mean(2, 0.58, 0.52, 0.6, 0.56);
    const double farFromSun = frame.Mean(2, 0.82, 0.52, 0.84, 0.56);
    EXPECT_GT(nearSun - farFromSun, 0.15) << nearSun << " beside the sun, " << farFromSun << " further out";
    EXPECT_LE(LargestNeighbourStep(frame, 0.58, 0.28, 0.84, 0.72), 2);
    EXPECT_LE(LargestNeighbourStep(frame, 0.16, 0.28, 0.42, 0.72), 2);
}

// The shipped game at midnight and at noon (scattering on, the shipped latitude and time of year):
// at midnight the sky is dark but for the stars (its median texel near black, far below noon's),
// and the floor, lit only by the sun's night ambient, is far darker than at noon.
TEST(GameSky, MidnightSkyAndFloorAreDarkAgainstNoon)
{
    const SkyRun run = RunGameSky("sky_midnight", {{0, 0}, {12, 0}},
                                  {".ALS", "bool Enable true", ".World", "float Latitude 30.0", "enum TimeOfYear 1"});
    ASSERT_EQ(run.frames.size(), 2u) << run.failure << "\n" << run.log;
    const SkyFrame& midnight = run.frames[0];
    const SkyFrame& noon = run.frames[1];
    for (const SkyFrame* frame : {&midnight, &noon})
        ASSERT_GT(frame->width * frame->height, 0);

    // The sky's top third, left of the minimap and below the clock.
    const double nightSky = Median(midnight.Brightness(0.05, 0.08, 0.8, 0.33));
    const double daySky = Median(noon.Brightness(0.05, 0.08, 0.8, 0.33));
    EXPECT_LT(nightSky, 0.1);
    EXPECT_LT(nightSky, 0.25 * daySky) << nightSky << " at midnight, " << daySky << " at noon";
    const auto grey = [](const SkyFrame& frame, double left, double top, double right, double bottom)
    { return (frame.Mean(0, left, top, right, bottom) + frame.Mean(1, left, top, right, bottom) +
              frame.Mean(2, left, top, right, bottom)) / 3.0; };
    EXPECT_LT(grey(midnight, 0.05, 0.08, 0.8, 0.33), 0.4 * grey(noon, 0.05, 0.08, 0.8, 0.33));

    // The floor to the right, clear of the HUD's bars.
    const double nightFloor = grey(midnight, 0.7, 0.6, 0.95, 0.8);
    const double dayFloor = grey(noon, 0.7, 0.6, 0.95, 0.8);
    EXPECT_LT(nightFloor, 0.5 * dayFloor) << nightFloor << " at midnight, " << dayFloor << " at noon";
}
}   // namespace
