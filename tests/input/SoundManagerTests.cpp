#include "core/SoundManager.h"
#include "platform/sound/RecordingOutput.h"
#include "tests/input/InputTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace
{
constexpr int16_t kLevel = 8000;

// A sound manager on a recording output, in a logged scratch folder with generated sounds.
class SoundManagerTest : public LoggedTest
{
protected:
    void SetUp() override
    {
        LoggedTest::SetUp();
        auto output = std::make_unique<FMOD::RecordingOutput>();
        m_output = output.get();
        m_sound = std::make_unique<SoundManager>(std::move(output));
        m_tone = Write("tone.wav", std::vector<int16_t>(2000, kLevel));
    }
    void TearDown() override
    {
        m_sound.reset();
        LoggedTest::TearDown();
    }

    std::string Write(const std::string& name, const std::vector<int16_t>& samples)
    {
        const std::string path = m_folder + "/" + name;
        WriteBytes(path, MakeWav16(samples, 1, 44100));
        return path;
    }
    std::vector<int16_t> Render(unsigned frames)
    {
        m_output->ClearRecording();
        m_output->Render(frames);
        return m_output->GetRecording();
    }

    FMOD::RecordingOutput* m_output = nullptr;
    std::unique_ptr<SoundManager> m_sound;
    std::string m_tone;
};
}   // namespace

TEST_F(SoundManagerTest, PlaysTwoDimensionalSoundsAndCachesEachPathOnce)
{
    ASSERT_TRUE(m_sound->IsAvailable());
    m_sound->PlaySound(m_tone);
    std::vector<int16_t> mix = Render(100);
    EXPECT_EQ(mix[0], kLevel);
    EXPECT_EQ(mix[1], kLevel);

    // The second play comes from the cache: the file is no longer needed.
    ASSERT_EQ(std::remove(m_tone.c_str()), 0);
    m_sound->PlaySound(m_tone);
    mix = Render(100);
    EXPECT_EQ(mix[0], 2 * kLevel);   // both plays sound together
    EXPECT_EQ(CountOf(ErrorLog(), "Could not create sound"), 0u);
}

TEST_F(SoundManagerTest, ThreeDimensionalSoundsFollowTheListener)
{
    m_sound->SetListener({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    m_sound->PlaySound3D(m_tone, {0.0f, 0.0f, 4.0f}, {0.0f, 0.0f, 0.0f});
    std::vector<int16_t> mix = Render(10);
    EXPECT_EQ(mix[0], kLevel / 4);
    EXPECT_EQ(mix[1], kLevel / 4);

    // A listener looking steeply down still hears by its heading: the sound at +x is to its right.
    m_sound->SetListener({0.0f, 0.0f, 0.0f}, {0.0f, -5.0f, 1.0f});
    m_sound->PlaySound3D(m_tone, {2.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    mix = Render(10);
    EXPECT_EQ(mix[0], kLevel / 4);                // the first sound only
    EXPECT_EQ(mix[1], kLevel / 4 + kLevel / 2);   // plus the new one on the right

    // Looking straight up leaves no heading: sounds sit in the middle.
    m_sound->SetListener({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    mix = Render(10);
    EXPECT_EQ(mix[0], mix[1]);
}

TEST_F(SoundManagerTest, PathFirstPlayedFlatStillPlaysInThreeDimensions)
{
    m_sound->PlaySound(m_tone);
    Render(2000);   // let it finish
    m_sound->SetListener({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    m_sound->PlaySound3D(m_tone, {-2.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    const std::vector<int16_t> mix = Render(10);
    EXPECT_EQ(mix[0], kLevel / 2);
    EXPECT_EQ(mix[1], 0);
}

TEST_F(SoundManagerTest, LoopsStartPausedRunOnAndStopByHandle)
{
    const int first = m_sound->PlayLooped(m_tone);
    const int second = m_sound->PlayLooped(m_tone);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);

    std::vector<int16_t> mix = Render(100);
    EXPECT_EQ(mix[0], 0);   // silent until unpaused

    m_sound->SetLoopPaused(first, false);
    mix = Render(5000);   // two and a half times the sound's length
    EXPECT_EQ(mix[0], kLevel);
    EXPECT_EQ(mix[2 * 4999], kLevel);

    m_sound->SetLoopPosition(first, {0.0f, 0.0f, 2.0f});
    mix = Render(10);
    EXPECT_EQ(mix[0], kLevel / 2);

    m_sound->StopLooped(first);
    mix = Render(10);
    EXPECT_EQ(mix[0], 0);

    // Handles are never reused; stopped or unknown handles are ignored.
    m_sound->SetLoopPaused(first, false);
    m_sound->SetLoopPosition(first, {0.0f, 0.0f, 0.0f});
    m_sound->StopLooped(first);
    m_sound->SetLoopPaused(99, false);
    m_sound->StopLooped(0);
    mix = Render(10);
    EXPECT_EQ(mix[0], 0);
    EXPECT_EQ(m_sound->PlayLooped(m_tone), 3);

    m_sound->SetLoopPaused(second, false);
    mix = Render(10);
    EXPECT_EQ(mix[0], kLevel);
}

TEST_F(SoundManagerTest, FailuresAreLoggedAtLevelZeroAndLeaveNothingBehind)
{
    const int errorsBefore = Debug::GetErrorCount();
    const int warningsBefore = Debug::GetWarningCount();
    const std::string missing = m_folder + "/missing.mp3";
    m_sound->PlaySound(missing);
    m_sound->PlaySound3D(missing, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    EXPECT_EQ(m_sound->PlayLooped(missing), 0);
    EXPECT_FALSE(m_sound->CreateSound("", FMOD_DEFAULT));

    const std::string log = ErrorLog();
    EXPECT_EQ(CountOf(log, " Error: Could not create sound '" + missing + "': File not found."), 3u);
    EXPECT_EQ(CountOf(log, " Error: Could not create sound '': File not found."), 1u);
    EXPECT_EQ(Debug::GetErrorCount(), errorsBefore);
    EXPECT_EQ(Debug::GetWarningCount(), warningsBefore);
    // A failed looped sound used no handle.
    EXPECT_EQ(m_sound->PlayLooped(m_tone), 1);
}

TEST_F(LoggedTest, WithoutASoundDeviceTheManagerSaysSoOnceAndStaysSilent)
{
    auto output = std::make_unique<FMOD::RecordingOutput>(0);
    FMOD::RecordingOutput* recording = output.get();
    {
        SoundManager sound(std::move(output));
        EXPECT_FALSE(sound.IsAvailable());
        sound.Update();
        sound.PlaySound(TestDataPath("input/tone440.mp3"));
        sound.PlaySound3D(TestDataPath("input/tone440.mp3"), {1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 0.0f});
        sound.SetListener({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
        EXPECT_EQ(sound.PlayLooped(TestDataPath("input/tone440.mp3")), 0);
        sound.SetLoopPaused(1, false);
        sound.SetLoopPosition(1, {0.0f, 0.0f, 0.0f});
        sound.StopLooped(1);
        EXPECT_FALSE(recording->IsStarted());
    }
    const std::string log = ErrorLog();
    EXPECT_EQ(CountOf(log, "Error: "), 1u);
    EXPECT_EQ(CountOf(log, " Error: No sound drivers found."), 1u);
    EXPECT_EQ(Debug::GetErrorCount(), 0);
}

TEST_F(LoggedTest, DefaultManagerStartsOnTheDeviceOrReportsItsAbsence)
{
    // This machine may or may not have a sound device: either the system starts, or the log
    // holds the one line that says why not; no call may fail either way.
    SoundManager sound;
    sound.SetListener({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    sound.PlaySound(TestDataPath("input/tone440.mp3"));
    const int handle = sound.PlayLooped(TestDataPath("input/tone440.mp3"));
    sound.Update();
    const std::string log = ErrorLog();
    if (sound.IsAvailable())
    {
        EXPECT_EQ(handle, 1);
        EXPECT_EQ(CountOf(log, "Error: "), 0u);
    }
    else
    {
        EXPECT_EQ(handle, 0);
        EXPECT_EQ(CountOf(log, "Error: "), 1u);
        EXPECT_TRUE(CountOf(log, " Error: No sound drivers found.") == 1 ||
                    CountOf(log, " Error: Could not init FMOD system: ") == 1)
            << log;
    }
    sound.StopLooped(handle);
}
