// The running game's sky at noon, dusk and midnight: the game runs in the test process with its
// clock stopped at each time, and the frames it shows are compared the way a player sees them.
#include "GameSkyRun.h"

#include "tests/support/GameProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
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
}   // namespace
