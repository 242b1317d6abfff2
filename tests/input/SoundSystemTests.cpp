/*
 * Exercises the FMOD::System API end to end against a recording output sink instead of a device,
 * so every mixed sample can be compared exactly. Each fixture test creates a system, attaches the
 * sink before init, and writes generated WAV files into a scratch folder of its own. It then
 * creates sounds, plays them on channels and pulls a fixed number of stereo frames through Render.
 * Nothing is mixed between Render calls, so a channel can be configured after playSound and before
 * its first frame. The standalone tests at the end cover start-up order: sink before init, a
 * single init, and refusals when there is no driver.
 */
#include "platform/sound/Fmod.h"
#include "tests/input/InputTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Level of the constant test tone; its halves, quarters and fifths (5000, 2500, 2000) are whole
// numbers the distance cases can compare against.
constexpr int16_t kSystemLevel = 10000;

// A system on a recording output, with a few generated sound files.
class SoundSystem : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test gets a scratch folder named after the test, so files written by one test are
        // not read by another.
        m_folder =
            MakeScratchFolder(std::string("sound_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_EQ(FMOD_System_Create(&m_system), FMOD_OK);
        auto output = std::make_unique<FMOD::RecordingOutput>();
        m_output = output.get();
        // The sink must be attached before init; InitTwiceAndSinkAfterInitAreRefused shows that
        // setOutputSink after init returns FMOD_ERR_INITIALIZED. m_output keeps a raw pointer into
        // the sink, which the system holds after the move.
        ASSERT_EQ(m_system->setOutputSink(std::move(output)), FMOD_OK);
        // Sixteen voices is more than any test here has playing at once; only
        // LoudSumsClipAndOnlyTheLoudestVoicesAreHeard builds a system with a smaller limit.
        ASSERT_EQ(m_system->init(16, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
    }
    void TearDown() override
    {
        // m_system stays null if FMOD_System_Create failed in SetUp;
        // LoudSumsClipAndOnlyTheLoudestVoicesAreHeard swaps in a second system, and this releases
        // that one.
        if (m_system)
            m_system->release();
    }

    // A mono sound holding `frames` samples of `level`.
    std::string Constant(const std::string& name, size_t frames, int16_t level, int rate = 44100)
    {
        // Mono, so `frames` samples make `frames` frames; at the default 44100 Hz one source
        // sample lands on one output frame.
        return Write(name, std::vector<int16_t>(frames, level), 1, rate);
    }
    std::string Write(const std::string& name, const std::vector<int16_t>& samples, int channels, int rate)
    {
        const std::string path = m_folder + "/" + name;
        WriteBytes(path, MakeWav16(samples, channels, rate));
        return path;
    }
    FMOD::Sound* Create(const std::string& path, FMOD_MODE mode = FMOD_DEFAULT)
    {
        FMOD::Sound* sound = nullptr;
        // EXPECT rather than ASSERT, because gtest's fatal assertions only compile in functions
        // returning void; on failure the null sound goes back to the caller and its later checks
        // fail.
        EXPECT_EQ(m_system->createSound(path.c_str(), mode, nullptr, &sound), FMOD_OK);
        return sound;
    }
    FMOD::Channel* Play(FMOD::Sound* sound, bool paused = false)
    {
        FMOD::Channel* channel = nullptr;
        // Starting paused lets a caller set the mode or a 3D position before the channel adds
        // anything to the mix.
        EXPECT_EQ(m_system->playSound(sound, nullptr, paused, &channel), FMOD_OK);
        return channel;
    }
    // Renders `frames` stereo frames; returns only them.
    std::vector<int16_t> Render(unsigned frames)
    {
        // Clearing first leaves only this call's frames in the recording; with two interleaved
        // samples per frame, Render(1500) returns 3000 values.
        m_output->ClearRecording();
        m_output->Render(frames);
        return m_output->GetRecording();
    }
    int Playing()
    {
        // -1 stays if getChannelsPlaying does not write the count, and no test expects it.
        int count = -1;
        m_system->getChannelsPlaying(&count);
        return count;
    }

    std::string m_folder;
    FMOD::System* m_system = nullptr;
    FMOD::RecordingOutput* m_output = nullptr;
};

// Left and right sample of output frame `frame`.
int16_t Left(const std::vector<int16_t>& mix, size_t frame)
{
    // The recording is interleaved stereo: frame n has its left sample at 2n and its right sample
    // at 2n+1.
    return mix[frame * 2];
}
int16_t Right(const std::vector<int16_t>& mix, size_t frame)
{
    return mix[frame * 2 + 1];
}
}   // namespace

TEST_F(SoundSystem, TwoDimensionalSoundPlaysOnceAtFullLevelOnBothSides)
{
    FMOD::Channel* channel = Play(Create(Constant("dc.wav", 1000, kSystemLevel)));
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(m_output->GetSampleRate(), 44100);
    EXPECT_EQ(m_output->GetChannels(), 2);

    const std::vector<int16_t> mix = Render(1500);
    // Rendering 1500 frames of a 1000-frame sound: frames 0 to 999 carry the level, and from frame
    // 1000 on there is silence because the sound does not loop.
    ASSERT_EQ(mix.size(), 3000u);
    for (size_t frame : {size_t(0), size_t(500), size_t(999)})
    {
        EXPECT_EQ(Left(mix, frame), kSystemLevel);
        EXPECT_EQ(Right(mix, frame), kSystemLevel);
    }
    EXPECT_EQ(Left(mix, 1000), 0);
    EXPECT_EQ(Right(mix, 1499), 0);

    // The finished channel is free again and no longer controls anything.
    EXPECT_EQ(Playing(), 0);
    bool playing = true;
    EXPECT_EQ(channel->isPlaying(&playing), FMOD_OK);
    EXPECT_FALSE(playing);
    // Once the sound has ended, the handle is stale: isPlaying still answers (false), but
    // setPaused refuses it.
    EXPECT_EQ(channel->setPaused(true), FMOD_ERR_INVALID_HANDLE);
}

TEST_F(SoundSystem, ThreeDimensionalSoundFallsOffWithDistanceAndPansToItsSide)
{
    FMOD::Sound* sound = Create(Constant("dc.wav", 4000, kSystemLevel), FMOD_3D);
    const FMOD_VECTOR listener = {10.0f, 0.0f, 5.0f};
    const FMOD_VECTOR forward = {0.0f, 0.0f, 1.0f};
    const FMOD_VECTOR up = {0.0f, 1.0f, 0.0f};
    // Facing +z with up along +y puts +x on the listener's right, which the "right at 4" case
    // relies on.
    ASSERT_EQ(m_system->set3DListenerAttributes(0, &listener, nullptr, &forward, &up), FMOD_OK);

    struct Case
    {
        const char* name;
        FMOD_VECTOR offset;   // from the listener
        int16_t left, right;
    };
    // The level is kSystemLevel times 1/distance, capped at full within distance 1, so 2 gives
    // 5000, 4 gives 2500 and 5 gives 2000. A source straight to one side is panned fully: that ear
    // gets the whole attenuated level and the other gets none. Sources ahead, behind and above
    // stay centred.
    const Case cases[] = {
        {"inside the minimum distance", {0.0f, 0.0f, 0.5f}, kSystemLevel, kSystemLevel},
        {"ahead at 1", {0.0f, 0.0f, 1.0f}, kSystemLevel, kSystemLevel},
        {"ahead at 2", {0.0f, 0.0f, 2.0f}, kSystemLevel / 2, kSystemLevel / 2},
        {"behind at 4", {0.0f, 0.0f, -4.0f}, kSystemLevel / 4, kSystemLevel / 4},
        {"right at 4", {4.0f, 0.0f, 0.0f}, 0, kSystemLevel / 4},
        {"left at 2", {-2.0f, 0.0f, 0.0f}, kSystemLevel / 2, 0},
        {"above at 5", {0.0f, 5.0f, 0.0f}, kSystemLevel / 5, kSystemLevel / 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starting paused puts the position in place before any frame is mixed.
        FMOD::Channel* channel = Play(sound, true);
        const FMOD_VECTOR at = {listener.x + c.offset.x, listener.y + c.offset.y, listener.z + c.offset.z};
        ASSERT_EQ(channel->set3DAttributes(&at, nullptr), FMOD_OK);
        channel->setPaused(false);
        const std::vector<int16_t> mix = Render(64);
        // A tolerance of 1 allows for rounding in the distance gain.
        EXPECT_NEAR(Left(mix, 10), c.left, 1);
        EXPECT_NEAR(Right(mix, 10), c.right, 1);
        // Stopping frees the channel, so each case is heard alone.
        channel->stop();
    }
}

TEST_F(SoundSystem, TurningTheListenerMovesTheSoundToTheOtherEar)
{
    FMOD::Sound* sound = Create(Constant("dc.wav", 4000, kSystemLevel), FMOD_3D);
    FMOD::Channel* channel = Play(sound);
    const FMOD_VECTOR at = {2.0f, 0.0f, 0.0f};
    // The channel is already playing, but nothing is mixed before Render, so this position holds
    // from frame 0.
    channel->set3DAttributes(&at, nullptr);

    const FMOD_VECTOR origin = {0.0f, 0.0f, 0.0f};
    const FMOD_VECTOR up = {0.0f, 1.0f, 0.0f};
    const FMOD_VECTOR facingZ = {0.0f, 0.0f, 1.0f};
    m_system->set3DListenerAttributes(0, &origin, nullptr, &facingZ, &up);
    std::vector<int16_t> mix = Render(16);
    EXPECT_EQ(Left(mix, 0), 0);
    // The source is 2 units along +x: half the level by distance, all of it in the right ear.
    EXPECT_EQ(Right(mix, 0), kSystemLevel / 2);

    const FMOD_VECTOR facingBack = {0.0f, 0.0f, -1.0f};
    // Null position and up keep the earlier listener values; only the heading flips, which swaps
    // the ears.
    m_system->set3DListenerAttributes(0, nullptr, nullptr, &facingBack, nullptr);
    mix = Render(16);
    EXPECT_EQ(Left(mix, 0), kSystemLevel / 2);
    EXPECT_EQ(Right(mix, 0), 0);

    // Without a heading (a zero forward vector) the sound sits in the middle.
    const FMOD_VECTOR none = {0.0f, 0.0f, 0.0f};
    // A zero forward vector gives no heading, so there is no pan, but distance still applies: both
    // sides get 5000.
    m_system->set3DListenerAttributes(0, nullptr, nullptr, &none, nullptr);
    mix = Render(16);
    EXPECT_EQ(Left(mix, 0), Right(mix, 0));
    EXPECT_EQ(Left(mix, 0), kSystemLevel / 2);
}

TEST_F(SoundSystem, LoopKeepsPlayingPastItsEndUntilStopped)
{
    // A ramp shows where in the sound each output frame is.
    std::vector<int16_t> ramp(100);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<int16_t>(100 * (i + 1));
    FMOD::Channel* channel = Play(Create(Write("ramp.wav", ramp, 1, 44100)), true);
    // Loop mode is set on the channel, not on the sound, while the channel is still paused.
    ASSERT_EQ(channel->setMode(FMOD_LOOP_NORMAL), FMOD_OK);
    channel->setPaused(false);

    std::vector<int16_t> mix = Render(350);
    for (size_t frame : {size_t(0), size_t(99), size_t(100), size_t(250), size_t(349)})
        EXPECT_EQ(Left(mix, frame), ramp[frame % 100]) << "frame " << frame;
    EXPECT_EQ(Playing(), 1);

    // Becoming 3D keeps the loop (only the dimension changes).
    ASSERT_EQ(channel->setMode(FMOD_3D), FMOD_OK);
    // getMode must report both the loop bit and the 3D bit after setMode(FMOD_3D).
    FMOD_MODE mode = 0;
    channel->getMode(&mode);
    EXPECT_EQ(mode & (FMOD_LOOP_NORMAL | FMOD_3D), FMOD_LOOP_NORMAL | FMOD_3D);
    mix = Render(300);
    // Frame 299 of this render is frame 649 overall, more than six passes through the 100-frame
    // ramp, so a nonzero sample means the loop is still wrapping.
    EXPECT_NE(Left(mix, 299), 0);

    // After stop, all 200 samples of the next render are zero and no channel counts as playing.
    ASSERT_EQ(channel->stop(), FMOD_OK);
    mix = Render(100);
    for (int16_t sample : mix)
        EXPECT_EQ(sample, 0);
    EXPECT_EQ(Playing(), 0);
}

TEST_F(SoundSystem, PausedChannelIsSilentAndHoldsItsPlace)
{
    // A ramp of 200 samples (50, 100, ... 10000) outlasts the 60 unpaused frames played here, so
    // the sound never ends during the test.
    std::vector<int16_t> ramp(200);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<int16_t>(50 * (i + 1));
    FMOD::Channel* channel = Play(Create(Write("ramp.wav", ramp, 1, 44100)), true);

    // A channel started paused renders nothing, and its position does not advance.
    std::vector<int16_t> mix = Render(50);
    for (int16_t sample : mix)
        EXPECT_EQ(sample, 0);

    channel->setPaused(false);
    mix = Render(50);
    EXPECT_EQ(Left(mix, 0), ramp[0]);
    channel->setPaused(true);
    mix = Render(50);
    // Pausing in mid-play silences the output at once, right through to the last frame of the
    // render.
    EXPECT_EQ(Left(mix, 49), 0);
    channel->setPaused(false);
    mix = Render(10);
    // The first 50 unpaused frames used samples 0 to 49, and the paused render used none, so
    // playback resumes at sample 50.
    EXPECT_EQ(Left(mix, 0), ramp[50]);
}

TEST_F(SoundSystem, VolumeStereoAndOtherRatesMixAsExpected)
{
    FMOD::Channel* quiet = Play(Create(Constant("dc.wav", 1000, kSystemLevel)));
    // Volume scales linearly: 0.5 × 10000 = 5000.
    ASSERT_EQ(quiet->setVolume(0.5f), FMOD_OK);
    std::vector<int16_t> mix = Render(10);
    EXPECT_EQ(Left(mix, 5), kSystemLevel / 2);
    quiet->stop();

    // A stereo 2D sound keeps its sides; played in 3D it is folded to mono.
    std::vector<int16_t> sides(2000);
    // Interleaved stereo source: each frame has left 8000 and right -2000, so 2000 values make
    // 1000 frames.
    for (size_t i = 0; i < sides.size(); i += 2)
    {
        sides[i] = 8000;
        sides[i + 1] = -2000;
    }
    FMOD::Sound* twoSided = Create(Write("sides.wav", sides, 2, 44100));
    FMOD::Channel* flat = Play(twoSided);
    mix = Render(10);
    EXPECT_EQ(Left(mix, 3), 8000);
    EXPECT_EQ(Right(mix, 3), -2000);
    flat->stop();
    FMOD::Channel* placed = Play(twoSided, true);
    // Switching this channel to 3D folds the stereo source to the average (8000 + -2000) / 2 =
    // 3000; placed 1 unit along +z, it comes out unattenuated and centred.
    placed->setMode(FMOD_3D);
    const FMOD_VECTOR ahead = {0.0f, 0.0f, 1.0f};
    placed->set3DAttributes(&ahead, nullptr);
    placed->setPaused(false);
    mix = Render(10);
    EXPECT_EQ(Left(mix, 3), 3000);
    EXPECT_EQ(Right(mix, 3), 3000);
    placed->stop();

    // A 22.05 kHz ramp plays twice as long and is interpolated between its samples.
    const std::vector<int16_t> slowRamp = {0, 1000, 2000, 3000};
    // At half the output rate each source sample spans two output frames, and the odd frames are
    // midpoints (500 between 0 and 1000). The last sample, 3000, is held for frame 7, and frames 8
    // and 9 are silent because the 4-sample sound lasts 8 output frames.
    Play(Create(Write("slow.wav", slowRamp, 1, 22050)));
    mix = Render(10);
    const int16_t expected[] = {0, 500, 1000, 1500, 2000, 2500, 3000, 3000, 0, 0};
    for (size_t frame = 0; frame < 10; ++frame)
        EXPECT_EQ(Left(mix, frame), expected[frame]) << "frame " << frame;
}

TEST_F(SoundSystem, LoudSumsClipAndOnlyTheLoudestVoicesAreHeard)
{
    FMOD::Sound* loud = Create(Constant("loud.wav", 500, 30000));
    Play(loud);
    Play(loud);
    std::vector<int16_t> mix = Render(5);
    // Two voices at 30000 sum to 60000, which clips to the int16 maximum 32767 instead of
    // wrapping.
    EXPECT_EQ(Left(mix, 2), 32767);
    // The fixture's system is released here and replaced below; TearDown then releases the
    // replacement.
    m_system->release();

    // A system that hears two voices at a time keeps the two loudest.
    ASSERT_EQ(FMOD_System_Create(&m_system), FMOD_OK);
    auto output = std::make_unique<FMOD::RecordingOutput>();
    m_output = output.get();
    m_system->setOutputSink(std::move(output));
    // Only two voices can be heard on this system.
    ASSERT_EQ(m_system->init(2, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
    FMOD::Sound* sound = Create(Constant("dc.wav", 500, 1000));
    const float volumes[] = {1.0f, 4.0f, 2.0f};
    for (float volume : volumes)
        Play(sound)->setVolume(volume);
    mix = Render(5);
    // Volumes 1, 4 and 2 on a level of 1000 give 1000, 4000 and 2000; with two voices heard, the
    // quietest drops out and the mix is 4000 + 2000 = 6000.
    EXPECT_EQ(Left(mix, 0), 6000);
    // The voice that is not heard still counts as playing.
    EXPECT_EQ(Playing(), 3);
}

TEST_F(SoundSystem, ReleasingASoundStopsItsChannels)
{
    FMOD::Sound* sound = Create(Constant("dc.wav", 1000, kSystemLevel));
    FMOD::Channel* channel = Play(sound);
    // Releasing a sound also stops every channel that is playing it.
    ASSERT_EQ(sound->release(), FMOD_OK);
    EXPECT_EQ(Playing(), 0);
    // Starting from a non-null value shows that getCurrentSound writes null to its out parameter
    // even when it fails.
    FMOD::Sound* current = reinterpret_cast<FMOD::Sound*>(1);
    EXPECT_EQ(channel->getCurrentSound(&current), FMOD_ERR_INVALID_HANDLE);
    EXPECT_EQ(current, nullptr);
    const std::vector<int16_t> mix = Render(10);
    EXPECT_EQ(Left(mix, 0), 0);
}

TEST_F(SoundSystem, FilesThatCannotBeUsedAreRefused)
{
    const std::string text = m_folder + "/notes.txt";
    WriteBytes(text, {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'});
    std::vector<uint8_t> cut = MakeWav16(std::vector<int16_t>(100, 1), 1, 44100);
    // Dropping the last 50 bytes leaves a header that claims more sample bytes than the file
    // holds.
    cut.resize(cut.size() - 50);
    const std::string truncated = m_folder + "/cut.wav";
    WriteBytes(truncated, cut);
    const std::string empty = m_folder + "/empty.wav";
    // A valid header with no samples counts as a bad file, not as a format error.
    WriteBytes(empty, MakeWav16({}, 1, 44100));

    struct Case
    {
        std::string path;
        FMOD_RESULT expected;
    };
    // A missing file or an empty path gives FILE_NOTFOUND, bytes that are not a known format give
    // FORMAT, and a WAV that cannot be fully read gives FILE_BAD.
    const Case cases[] = {
        {m_folder + "/missing.mp3", FMOD_ERR_FILE_NOTFOUND},
        {"", FMOD_ERR_FILE_NOTFOUND},
        {text, FMOD_ERR_FORMAT},
        {truncated, FMOD_ERR_FILE_BAD},
        {empty, FMOD_ERR_FILE_BAD},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        // Each failure must also write null over this starting value.
        FMOD::Sound* sound = reinterpret_cast<FMOD::Sound*>(1);
        EXPECT_EQ(m_system->createSound(c.path.c_str(), FMOD_DEFAULT, nullptr, &sound), c.expected);
        EXPECT_EQ(sound, nullptr);
    }
    // Null arguments are refused as invalid parameters, not treated as missing files.
    EXPECT_EQ(m_system->createSound(nullptr, FMOD_DEFAULT, nullptr, nullptr), FMOD_ERR_INVALID_PARAM);
    EXPECT_EQ(m_system->playSound(nullptr, nullptr, false, nullptr), FMOD_ERR_INVALID_PARAM);
}

TEST(SoundSystemStart, WithoutADeviceNothingStartsAndCallsAreRefused)
{
    FMOD::System* system = nullptr;
    ASSERT_EQ(FMOD_System_Create(&system), FMOD_OK);
    // A recording output built with 0 reports no drivers, as getNumDrivers shows below.
    system->setOutputSink(std::make_unique<FMOD::RecordingOutput>(0));
    int drivers = -1;
    EXPECT_EQ(system->getNumDrivers(&drivers), FMOD_OK);
    EXPECT_EQ(drivers, 0);
    // init fails for lack of a driver and leaves the system uninitialised, so the calls below
    // return FMOD_ERR_UNINITIALIZED while release still succeeds.
    EXPECT_EQ(system->init(16, FMOD_INIT_NORMAL, nullptr), FMOD_ERR_OUTPUT_NODRIVERS);
    FMOD::Sound* sound = nullptr;
    EXPECT_EQ(system->createSound(TestDataPath("input/tone440.mp3").c_str(), FMOD_DEFAULT, nullptr, &sound),
              FMOD_ERR_UNINITIALIZED);
    EXPECT_EQ(system->update(), FMOD_ERR_UNINITIALIZED);
    const FMOD_VECTOR zero = {0, 0, 0};
    EXPECT_EQ(system->set3DListenerAttributes(0, &zero, &zero, &zero, &zero), FMOD_ERR_UNINITIALIZED);
    EXPECT_EQ(system->release(), FMOD_OK);
}

TEST(SoundSystemStart, InitTwiceAndSinkAfterInitAreRefused)
{
    FMOD::System* system = nullptr;
    ASSERT_EQ(FMOD_System_Create(&system), FMOD_OK);
    system->setOutputSink(std::make_unique<FMOD::RecordingOutput>());
    // Zero voices is refused without initialising, so the next init with 8 succeeds.
    EXPECT_EQ(system->init(0, FMOD_INIT_NORMAL, nullptr), FMOD_ERR_INVALID_PARAM);
    EXPECT_EQ(system->init(8, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
    EXPECT_EQ(system->init(8, FMOD_INIT_NORMAL, nullptr), FMOD_ERR_INITIALIZED);
    EXPECT_EQ(system->setOutputSink(std::make_unique<FMOD::RecordingOutput>()), FMOD_ERR_INITIALIZED);
    EXPECT_EQ(system->update(), FMOD_OK);
    // Only checks that an error code and FMOD_OK map to different strings.
    EXPECT_STRNE(FMOD_ErrorString(FMOD_ERR_FILE_NOTFOUND), FMOD_ErrorString(FMOD_OK));
    system->release();
}
