#include "platform/sound/Fmod.h"
#include "tests/input/InputTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

namespace
{
// The "string" entries of the game's sound configuration: key to path.
std::map<std::string, std::string> ReadSoundConfiguration()
{
    std::map<std::string, std::string> entries;
    std::ifstream file(std::string(ENGINE_SOURCE_DIR) + "/Config/sound.cfg");
    std::string line, section;
    while (std::getline(file, line))
    {
        std::istringstream words(line);
        std::string first, name, value;
        words >> first;
        if (!first.empty() && first[0] == '.')
            section = first.substr(1);
        else if (first == "string" && words >> name >> value)
            entries[section + "." + name] = value;
    }
    return entries;
}
}   // namespace

TEST(GameSoundFiles, EverySoundTheGameNamesDecodes)
{
    const std::map<std::string, std::string> entries = ReadSoundConfiguration();
    // Every sound key the game reads.
    for (const char* key : {"Sounds.Bell", "Sounds.Win", "Sounds.GameOver", "Sounds.Hit", "Sounds.EnemyHit",
                            "Sounds.Shuriken", "Sounds.Dash", "Sounds.WhirlAttack", "Sounds.MeleeAttack",
                            "Sounds.Breathing", "Sounds.Ambient", "Sounds.Walking"})
        EXPECT_EQ(entries.count(key), 1u) << key;

    FMOD::System* system = nullptr;
    ASSERT_EQ(FMOD_System_Create(&system), FMOD_OK);
    system->setOutputSink(std::make_unique<FMOD::RecordingOutput>());
    ASSERT_EQ(system->init(16, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
    for (const auto& entry : entries)
    {
        SCOPED_TRACE(entry.first);
        // The game runs in its own folder and names files from there ("./Data/Sounds/...").
        ASSERT_EQ(entry.second.rfind("./Data/Sounds/", 0), 0u);
        const std::string path = std::string(ENGINE_SOURCE_DIR) + entry.second.substr(1);
        FMOD::Sound* sound = nullptr;
        ASSERT_EQ(system->createSound(path.c_str(), FMOD_DEFAULT, nullptr, &sound), FMOD_OK);
        unsigned int frames = 0;
        int channels = 0, rate = 0;
        sound->getLength(&frames);
        sound->getFormat(&channels, &rate);
        EXPECT_EQ(rate, 44100);
        EXPECT_GT(frames, 44100u / 10);   // at least a tenth of a second
        EXPECT_LT(frames, 44100u * 10);   // short enough to keep in memory
    }
    system->release();
}
