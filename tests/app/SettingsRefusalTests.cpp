// The game started with settings that would stop it: a dash without speed, a whirl without
// duration and a spawn interval cut by more than itself. Each is refused with a warning that names
// its key, and the game plays a round through its window to the end screen and quits on Escape.
// The same for the settings read only as the application and the scene are built, at 0 and at a
// negative number (the in-process sweep of the other settings cannot reach them).
#include "tests/support/GameProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Starts the game prepared in the folder and, once its scene runs, a round: a name typed and
// Enter; returns when the round plays.
void StartRound(GameProcess& game, const std::string& folder)
{
    ASSERT_TRUE(game.Start(folder));
    ASSERT_NE(game.WaitForWindow(), nullptr) << game.ReadOutput();
    ASSERT_TRUE(game.WaitForScene()) << game.ReadOutput();
    ASSERT_TRUE(game.StartRound("ZED")) << game.ReadLog("console");
}

// Waits for the game-over screen; then Escape ends the game with exit code 0.
void QuitAfterGameOver(GameProcess& game)
{
    ASSERT_TRUE(game.WaitForLog("Round state: game over")) << game.ReadLog("console");
    ASSERT_TRUE(game.PressKey(VK_ESCAPE));
    ASSERT_TRUE(game.WaitForExit()) << "Escape did not end the game\n" << game.ReadLog("console");
    EXPECT_EQ(game.GetExitCode(), 0u) << game.ReadOutput();
}
}   // namespace

TEST(SettingsRefusal, RefusedSettingsAreNamedAndARoundPlaysToItsEnd)
{
    GameProcess game;
    const std::string folder = GameProcess::PrepareFolder(
        "refused_settings",
        {".Debug", "bool ConsoleLogFile true", "bool CloseIfLogOnly true", ".Player", "float DashSpeed 0",
         "float WhirlDuration 0", ".Enemy", "float SpawnIntervalDecrease 1.5"});
    ASSERT_NO_FATAL_FAILURE(StartRound(game, folder));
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
    QuitAfterGameOver(game);
}

namespace
{
// The settings read only while the application and the scene are built (the sky's, the minimap's
// and the high-score client's), each with whether its rule takes only numbers greater than 0. The
// others take any number.
struct StartupKey
{
    const char* section;
    const char* type;
    const char* name;
    bool positive;
};
const StartupKey kStartupKeys[] = {
    {"ALS", "float", "PhaseFunction", false},        {"World", "float", "Latitude", false},
    {"Sky.Night", "float", "StarsIntensity", false}, {"Map", "float", "RelativeSize", false},
    {"Map", "float", "RelativeEnemySize", false},    {"Map", "int", "PixelDistanceToBoarder", false},
    {"Map", "float", "MaxDistance", true},           {"HTTP", "int", "DefaultTimeoutMS", true},
};

// A value every startup key is set to (a configuration file holds numbers only: no NaN).
struct StartupValue
{
    const char* name;
    const char* text;
};

class StartupSettingsRefusal : public ::testing::TestWithParam<StartupValue>
{
};
}   // namespace

// The game started with every startup setting at the value: it names each key whose rule refuses
// the value and no other, plays a round through its window to the end screen and quits on Escape.
TEST_P(StartupSettingsRefusal, RefusedKeysAreNamedAndARoundPlaysToItsEnd)
{
    const StartupValue& value = GetParam();
    // One point in the meter: the drain ends the round a second after it starts.
    std::vector<std::string> config = {".Debug", "bool ConsoleLogFile true", "bool CloseIfLogOnly true", ".Zorvat",
                                       "float InitialPool 1"};
    for (const StartupKey& key : kStartupKeys)
    {
        config.push_back(std::string(".") + key.section);
        config.push_back(std::string(key.type) + " " + key.name + " " + value.text);
    }
    GameProcess game;
    ASSERT_NO_FATAL_FAILURE(
        StartRound(game, GameProcess::PrepareFolder(std::string("startup_settings_") + value.name, config)));
    ASSERT_NO_FATAL_FAILURE(QuitAfterGameOver(game));

    const std::string errors = game.ReadLog("errors");
    for (const StartupKey& key : kStartupKeys)
    {
        const std::string named = std::string("\"") + key.section + "." + key.name + "\" must be ";
        EXPECT_EQ(errors.find(named) != std::string::npos, key.positive)
            << key.section << "." << key.name << (key.positive ? " is not named" : " is refused") << "\n"
            << errors;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryStartupKey, StartupSettingsRefusal,
                         ::testing::Values(StartupValue{"Zero", "0"}, StartupValue{"Negative", "-3"}),
                         [](const ::testing::TestParamInfo<StartupValue>& info) { return info.param.name; });
