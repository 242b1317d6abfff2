/*
 * Runs the game as a separate process against configuration folders that are each broken in one
 * way, and checks that it stops on its own with a non-zero exit code, shows no window, and prints
 * the expected message together with "Error:". Each row of the table becomes one named test case.
 * The test copies the folder with GameProcess::PrepareFolder, damages the root file by appending a
 * line or deleting it, and only then starts the game.
 */
#include "tests/support/GameProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
struct BrokenConfiguration
{
    const char* name;
    std::vector<std::string> extraConfig;   // lines of a configuration file read last
    // When set, this line goes after a newline so it starts on its own line even if the root file
    // does not end with one.
    const char* extraRootLine;              // appended to "includes.cfg" (null: none)
    bool removeRoot;                        // delete "includes.cfg"
    const char* expectedMessage;
};

// Lets googletest print a failing parameter by its name instead of its raw bytes.
void PrintTo(const BrokenConfiguration& c, std::ostream* out)
{
    *out << c.name;
}

const BrokenConfiguration kBrokenConfigurations[] = {
    {"MissingRoot", {}, nullptr, true, "Could not open configuration file."},
    {"MissingIncludedFile", {}, "config missing_file.cfg", false, "Could not open configuration file."},
    {"ZeroFixedStep",
     {".Time", "float FixedDeltaTime 0"},
     nullptr,
     false,
     "\"Time.FixedDeltaTime\" must be greater than 0"},
    {"NegativeFixedStep",
     {".Time", "float FixedDeltaTime -0.01"},
     nullptr,
     false,
     "\"Time.FixedDeltaTime\" must be greater than 0"},
};
}   // namespace

class StartupGate : public ::testing::TestWithParam<BrokenConfiguration>
{
};

TEST_P(StartupGate, BrokenConfigurationExitsNonZeroBeforeAnyWindow)
{
    const BrokenConfiguration& c = GetParam();
    // The "gate_" prefix plus the case name gives each case its own folder, so one case's damage
    // cannot reach another.
    const std::string folder = GameProcess::PrepareFolder(std::string("gate_") + c.name, c.extraConfig);
    const fs::path root = fs::path(folder) / "Config" / "includes.cfg";
    if (c.extraRootLine)
        std::ofstream(root, std::ios::binary | std::ios::app) << "\n" << c.extraRootLine << "\n";
    // Removal comes after the optional append, so a row with both set ends with no root file at
    // all.
    if (c.removeRoot)
        fs::remove(root);

    GameProcess game;
    ASSERT_TRUE(game.Start(folder));
    // A hang fails the test here instead of the test reading output from a process that is still
    // running.
    ASSERT_TRUE(game.WaitForExit()) << "the game did not stop on its own";
    EXPECT_NE(game.GetExitCode(), 0u);
    EXPECT_FALSE(game.SawWindow());
    const std::string output = game.ReadOutput();
    EXPECT_NE(output.find(c.expectedMessage), std::string::npos) << output;
    EXPECT_NE(output.find("Error:"), std::string::npos) << output;
}

// Test names come from the name field, so those names must be unique and usable as identifiers.
INSTANTIATE_TEST_SUITE_P(App, StartupGate, ::testing::ValuesIn(kBrokenConfigurations),
                         [](const ::testing::TestParamInfo<BrokenConfiguration>& info) { return info.param.name; });
