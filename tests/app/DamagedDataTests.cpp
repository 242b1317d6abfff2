// The game started on damaged copies of the data it reads: compiled shaders, textures, meshes,
// sounds, the font and the configuration. Each case damages one kind of file in a game folder of
// its own (missing, replaced by random bytes, cut short), starts the game, plays into a round and
// ends it with Escape. A damaged file must cost only what depends on it, with a logged error, or
// stop the start-up with a message and exit code 1; the game must never crash.
#include "tests/support/GameProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Every random byte comes from this seed, mixed with the file's place in its sorted list, so a
// case damages the same bytes in every run.
constexpr uint32_t kDamageSeed = 36;

std::vector<fs::path> FilesEndingWith(const fs::path& folder, const std::vector<std::string>& endings)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder, error))
    {
        if (!entry.is_regular_file())
            continue;
        const std::string name = entry.path().filename().string();
        for (const std::string& ending : endings)
        {
            if (name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
                files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

uintmax_t SizeOf(const fs::path& file)
{
    std::error_code error;
    const uintmax_t size = fs::file_size(file, error);
    return error ? 0 : size;
}

void WriteRandomBytes(const fs::path& file, size_t count, uint32_t salt)
{
    std::mt19937 generator(kDamageSeed * 7919u + salt);
    std::string bytes(count, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(generator() & 0xFF);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Replaces the file by as many random bytes as it had (at least 64).
void Randomise(const fs::path& file, uint32_t salt)
{
    WriteRandomBytes(file, size_t(std::max<uintmax_t>(SizeOf(file), 64)), salt);
}

// Keeps the first part of the file: a header that promises more data than follows.
void CutShort(const fs::path& file, uintmax_t keptBytes)
{
    std::error_code error;
    fs::resize_file(file, std::min(SizeOf(file), keptBytes), error);
}

// The files' three kinds of damage in turn, beginning with the given one: missing (0), random
// bytes (1), cut after `keptBytes` (2).
void DamageInTurn(const std::vector<fs::path>& files, uintmax_t keptBytes, size_t firstKind = 0)
{
    for (size_t i = 0; i < files.size(); ++i)
    {
        switch ((i + firstKind) % 3)
        {
        case 0:
            fs::remove(files[i]);
            break;
        case 1:
            Randomise(files[i], uint32_t(i));
            break;
        default:
            CutShort(files[i], keptBytes);
            break;
        }
    }
}

fs::path Shaders(const fs::path& game)
{
    return game / "Data" / "Shaders";
}

void RemoveShaders(const fs::path& game)
{
    for (const fs::path& file : FilesEndingWith(Shaders(game), {".cso"}))
        fs::remove(file);
}

void RandomiseShaders(const fs::path& game)
{
    const std::vector<fs::path> files = FilesEndingWith(Shaders(game), {".cso"});
    for (size_t i = 0; i < files.size(); ++i)
        Randomise(files[i], uint32_t(i));
}

// Every texture format the game reads, each with the kinds of damage in turn. A DDS file's header
// is 128 bytes and a volume file's 20: the cut ones keep their header and lose their texels.
void DamageTextures(const fs::path& game)
{
    const fs::path textures = game / "Data" / "Textures";
    DamageInTurn(FilesEndingWith(textures, {".dds"}), 128 + 16);
    DamageInTurn(FilesEndingWith(textures, {".png"}), 40);
    DamageInTurn(FilesEndingWith(textures, {".tga"}), 40, 1);
    DamageInTurn(FilesEndingWith(textures, {".jpg"}), 40, 1);
    DamageInTurn(FilesEndingWith(textures, {".tif"}), 40, 2);
    DamageInTurn(FilesEndingWith(textures, {".vol"}), 20 + 64, 2);
}

// The meshes in turn, and a material library of random bytes that one of them names.
void DamageMeshes(const fs::path& game)
{
    const fs::path meshes = game / "Data" / "Meshes";
    const std::vector<fs::path> files = FilesEndingWith(meshes, {".obj"});
    for (size_t i = 0; i < files.size(); ++i)
    {
        if (files[i].filename() == "StickFigure.obj")
        {
            // The first half of the figure's shapes, cut inside a line, naming a material
            // library of random bytes.
            CutShort(files[i], SizeOf(files[i]) / 2 + 3);
            std::ofstream(files[i], std::ios::binary | std::ios::app) << "\nmtllib Broken.mtl\nusemtl Broken\n";
            WriteRandomBytes(meshes / "Broken.mtl", 4096, 99);
        }
        else if (files[i].filename() == "Katana.obj")
        {
            fs::remove(files[i]);
        }
        else
        {
            Randomise(files[i], uint32_t(i));
        }
    }
}

void DamageSounds(const fs::path& game)
{
    DamageInTurn(FilesEndingWith(game / "Data" / "Sounds", {".mp3"}), 600);
}

void RandomiseFont(const fs::path& game)
{
    Randomise(game / "Data" / "Font" / "shanghai.ttf", 0);
}

void RemoveFont(const fs::path& game)
{
    fs::remove(game / "Data" / "Font" / "shanghai.ttf");
}

// The render-pass descriptions cut inside a block.
void CutRenderPassConfiguration(const fs::path& game)
{
    const fs::path file = game / "Config" / "renderpasses.cfg";
    CutShort(file, SizeOf(file) / 2);
}

// An included file of random bytes: none of its settings is read.
void RandomiseSkyConfiguration(const fs::path& game)
{
    Randomise(game / "Config" / "sky.cfg", 0);
}

// A value out of its key's range, in an included file: refused with a warning, and the default
// is played with.
void ZeroRoundEndDelay(const fs::path& game)
{
    std::ofstream(game / "Config" / "player.cfg", std::ios::binary | std::ios::app)
        << "\n.Player\nfloat GameOverAfterTime 0\n";
}

struct DamagedCase
{
    const char* name;
    void (*damage)(const fs::path& game);
    // Lines the game must have logged (each a part of a line).
    std::vector<std::string> expectedLines;
    // The game stops before its first frame with exit code 1 (and never opens its window when the
    // configuration cannot be read) instead of playing.
    bool refusesToStart;
};

void PrintTo(const DamagedCase& c, std::ostream* out)
{
    *out << c.name;
}

const DamagedCase kDamagedCases[] = {
    {"ShadersMissing",
     RemoveShaders,
     {"Failed loading shader vsDefault", "Failed loading shader csParticleSystemUpdate",
      "Failed loading shader ReduceToSingleCS"},
     false},
    {"ShadersOfRandomBytes",
     RandomiseShaders,
     {"Failed creating shader vsDefault", "Failed creating shader csParticleSystemUpdate",
      "Failed creating shader ReduceToSingleCS"},
     false},
    {"Textures",
     DamageTextures,
     {"Error while loading texture from Data/Textures/tex1.dds",
      "DDS file rejected (pixel data shorter than the header says): Data/Textures/tex1.dds",
      "Error while loading volumen texture from Data/Textures/NoiseVol0.vol"},
     false},
    {"Meshes",
     DamageMeshes,
     {"Could not read Wavefront file Data/Meshes/Katana.obj", "Can't find geometry named katana_unsheathed"},
     false},
    {"Sounds", DamageSounds, {"Could not create sound './Data/Sounds/"}, false},
    {"FontOfRandomBytes",
     RandomiseFont,
     {"Font file Data\\Font\\shanghai.ttf is missing or holds no font that can be read",
      "Font family Shanghai is in none of the font files and not installed"},
     false},
    {"FontMissing",
     RemoveFont,
     {"Font file Data\\Font\\shanghai.ttf is missing or holds no font that can be read",
      "Font family Shanghai is in none of the font files and not installed"},
     false},
    {"ConfigurationCutInsideABlock",
     CutRenderPassConfiguration,
     {"has no ::end line before the end of configuration file"},
     true},
    {"ConfigurationValueOutOfRange",
     ZeroRoundEndDelay,
     {"\"Player.GameOverAfterTime\" must be greater than 0 (it is 0); using"},
     false},
    {"ConfigurationOfRandomBytes",
     RandomiseSkyConfiguration,
     {"Firmament: no render-pass description \"Sky.SkyRenderPass\""},
     false},
};

size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}
}   // namespace

class DamagedData : public ::testing::TestWithParam<DamagedCase>
{
};

TEST_P(DamagedData, LogsTheDamageAndPlaysOrRefusesToStartButNeverCrashes)
{
    const DamagedCase& c = GetParam();
    const std::string folder = GameProcess::PrepareFolder(
        std::string("damaged_") + c.name, {".Debug", "bool ConsoleLogFile true", "bool CloseIfLogOnly true"});
    c.damage(fs::path(folder));

    GameProcess game;
    ASSERT_TRUE(game.Start(folder));

    if (c.refusesToStart)
    {
        ASSERT_TRUE(game.WaitForExit()) << "the game did not stop on its own";
        EXPECT_EQ(game.GetExitCode(), 1u) << game.ReadOutput();
    }
    else
    {
        ASSERT_NE(game.WaitForWindow(), nullptr) << game.ReadOutput();
        ASSERT_TRUE(game.WaitForScene()) << game.ReadOutput();
        // A round: the name, Enter, the countdown, play; a whirl starts its particles and sound.
        ASSERT_TRUE(game.StartRound("ZED")) << game.ReadOutput();
        ASSERT_TRUE(game.PressKey('E'));
        for (int frame = 0; frame < 10; ++frame)
            ASSERT_TRUE(game.WaitForFrame()) << "the game stopped answering\n" << game.ReadOutput();
        ASSERT_TRUE(game.PressKey(VK_ESCAPE));
        ASSERT_TRUE(game.WaitForExit()) << "Escape did not end the game\n" << game.ReadOutput();
        EXPECT_EQ(game.GetExitCode(), 0u) << game.ReadOutput();
        // The test runner gives this table a sound device that plays into nothing (scripts/wine-test),
        // so that the games read their sound files.
        EXPECT_EQ(Count(game.ReadOutput(), "No sound drivers found."), 0u)
            << "the game found no sound device and read no sound file\n"
            << game.ReadOutput();
    }
    const std::string output = game.ReadOutput();
    for (const std::string& line : c.expectedLines)
        EXPECT_NE(output.find(line), std::string::npos) << "missing: " << line << "\n" << output;
}

INSTANTIATE_TEST_SUITE_P(App, DamagedData, ::testing::ValuesIn(kDamagedCases),
                         [](const ::testing::TestParamInfo<DamagedCase>& info) { return info.param.name; });
