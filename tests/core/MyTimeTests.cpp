/*
 * Drives the MyTime instance with a fake counter through OverrideNow to test frame deltas, time
 * scale, the in-game clock, pausing, the frames-per-second sample, profile areas and the
 * Julian-century helpers. Each Clock test resets the instance at counter 1000 with a fixed step of
 * 0.01 and time factor 1. Frame advances the fake counter and then calls Update, so each delta
 * equals the seconds given to Frame.
 */
#include "core/MyTime.h"

#include <gtest/gtest.h>

namespace
{
// A private clock driven by a fake counter reading.
class Clock : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The override is set before Reset so the reset starts from 1000.
        m_time.OverrideNow(1000.0);
        m_time.configuredFixedDeltaTime = 0.01f;
        m_time.timeFactor = 1.0f;
        m_time.Reset();
    }
    void Frame(double seconds)
    {
        // m_now keeps the running counter, so each Frame adds to where the last one ended.
        m_now += seconds;
        m_time.OverrideNow(m_now);
        m_time.Update();
    }
    struct TestTime : MyTime
    {
    };
    // Every test works on the process-wide instance, which is why SetUp resets it before each
    // test.
    MyTime& m_time = *MyTime::Instance();
    double m_now = 1000.0;
};
}   // namespace

TEST_F(Clock, DeltasScaleAndNegativeDeltaIsZero)
{
    Frame(0.5);
    EXPECT_DOUBLE_EQ(m_time.unscaledDeltaTime, 0.5);
    EXPECT_DOUBLE_EQ(m_time.deltaTime, 0.5);
    // The scale applies to the fixed step too: 0.01 * 0.5 = 0.005.
    m_time.SetTimeScale(0.5f);
    EXPECT_FLOAT_EQ(m_time.fixedDeltaTime, 0.005f);
    Frame(0.25);
    EXPECT_DOUBLE_EQ(m_time.deltaTime, 0.125);
    // Total scaled time adds up the scaled deltas: 0.5 + 0.125 = 0.625.
    EXPECT_FLOAT_EQ(m_time.GetTotalScaledTime(), 0.625f);
    m_now -= 1.0;
    // The counter went back 1 second, so the raw delta is negative and is clamped to 0.
    Frame(0.0);
    EXPECT_DOUBLE_EQ(m_time.deltaTime, 0.0);
    // A negative scale is clamped to 0, and the fixed step follows it to 0.
    m_time.SetTimeScale(-2.0f);
    EXPECT_EQ(m_time.timeScale, 0.0f);
    EXPECT_EQ(m_time.fixedDeltaTime, 0.0f);
}

TEST_F(Clock, InGameClockAdvancesAndWraps)
{
    m_time.timeFactor = 60.0f;
    m_time.clock.hour = 10;
    m_time.clock.minute = 0;
    m_time.clock.seconds = 0.0f;
    // At factor 60, 1.5 real seconds are 90 in-game seconds, that is 1 minute 30.
    Frame(1.5);
    EXPECT_EQ(m_time.clock.minute, 1);
    EXPECT_FLOAT_EQ(m_time.clock.seconds, 30.0f);

    m_time.timeFactor = 1.0f;
    m_time.clock.hour = 23;
    m_time.clock.minute = 59;
    m_time.clock.seconds = 59.5f;
    // One second past 23:59:59.5 carries through seconds, minutes and hours to 00:00:00.5.
    Frame(1.0);
    EXPECT_EQ(m_time.clock.hour, 0);
    EXPECT_EQ(m_time.clock.minute, 0);
    EXPECT_FLOAT_EQ(m_time.clock.seconds, 0.5f);
}

TEST_F(Clock, PauseFreezesElapsedTimeAndFrames)
{
    Frame(2.0);
    EXPECT_FLOAT_EQ(m_time.GetElapsedTime(), 2.0f);
    uint32_t frames = m_time.frameCount;
    m_time.Pause();
    // Updates while paused give a zero delta and count no frame.
    Frame(5.0);
    EXPECT_EQ(m_time.deltaTime, 0.0);
    EXPECT_EQ(m_time.frameCount, frames);
    EXPECT_FLOAT_EQ(m_time.GetElapsedTime(), 2.0f);
    m_time.Resume();
    Frame(1.0);
    // The paused span never becomes a delta.
    EXPECT_DOUBLE_EQ(m_time.unscaledDeltaTime, 1.0);
    EXPECT_FLOAT_EQ(m_time.GetElapsedTime(), 3.0f);
}

TEST_F(Clock, FramesPerSecondSampledAfterOneSecondAndRestartedByReset)
{
    for (int i = 0; i < 10; ++i)
        Frame(0.1);
    // Ten frames of 0.1 reach exactly one second and take no sample yet; the eleventh takes 11
    // frames over 1.1 s, which is 10.
    EXPECT_EQ(m_time.framesPerSecond, 0.0f) << "exactly one second is not past the sample yet";
    Frame(0.1);
    EXPECT_NEAR(m_time.framesPerSecond, 11.0f / 1.1f, 1e-3f);
    m_time.Reset();
    for (int i = 0; i < 21; ++i)
        Frame(0.05);
    // A fresh sample right after the reset, not one stalled behind the old sample.
    EXPECT_NEAR(m_time.framesPerSecond, 21.0f / 1.05f, 1e-2f);
}

TEST_F(Clock, ProfileAreasMeasureAndReportMissingNames)
{
    m_time.StartProfileArea(L"Physics");
    Frame(0.0);
    // Start and end lie 0.004 apart on the fake counter, so the area records one call lasting
    // 0.004.
    m_time.OverrideNow(m_now + 0.004);
    m_time.EndProfileArea(L"Physics");
    const ProfileArea* area = m_time.GetProfileArea(L"Physics");
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->count, 1);
    EXPECT_NEAR(area->last, 0.004, 1e-9);
    // An unknown name gives nullptr rather than a new area.
    EXPECT_EQ(m_time.GetProfileArea(L"Nothing"), nullptr);
}

TEST(Calendar, JulianCentury)
{
    // The year field counts back from 1582: 1582 - (-418) = 2000; 1 January 2000, 12:00 is J2000.0,
    // off by the untruncated month term 30.6001 * 14 - 428 = 0.4014 days.
    ClockTime clock;
    clock.year = 1582 - 2000;
    clock.month = 1;
    clock.day = 1;
    clock.hour = 12;
    EXPECT_NEAR(MyTime::GetJulianCenturies(clock), 0.4014 / 36525.0, 1e-9);
    EXPECT_EQ(MyTime::ReflectYear(clock).year, 2000);
    // Julian centuries are counted from day 2451545, so 36525 days later gives exactly 1.0.
    EXPECT_DOUBLE_EQ(MyTime::JulianCenturiesFromDay(2451545.0 + 36525.0), 1.0);
}
