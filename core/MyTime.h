#pragma once
// The engine clock: per-frame real and scaled deltas from the performance counter, pause and time
// scale, the fixed physics step, the in-game time of day, frames per second, the elapsed time since
// the last reset (the game's score) and named profiling areas.

#include "core/Singleton.h"

// <windows.h> defines GetCurrentTime as a macro; include it first and drop the macro so our member
// keeps its name in every file.
#include <windows.h>
#ifdef GetCurrentTime
#undef GetCurrentTime
#endif

#include <cfloat>
#include <cstdint>
#include <string>
#include <unordered_map>

// In-game time of day and date; the sky reads the record whole.
struct ClockTime
{
    int hour = 0;
    int minute = 0;
    float seconds = 0.0f;
    int year = 0;
    int month = 0;
    int day = 0;
};

struct ProfileArea
{
    int count = 0;
    int frameCount = 0;
    double total = 0.0;
    double maximum = 0.0;
    double minimum = DBL_MAX;
    double last = 0.0;
    double thisFrame = 0.0;
    double sincePost = 0.0;
    double lastPost = 0.0;
    double start = 0.0;
    uint32_t startFrame = 0;
    bool ended = true;
};

class MyTime : public Singleton<MyTime>
{
public:
    static constexpr int kSingletonExitOrder = 7;

    MyTime();

    // Reads "Time.FixedDeltaTime", "Clock.TimeFactor" and the "Clock.Start*" keys.
    void LoadSettings();
    // Once per frame: measures the frame, applies pause and scale, advances the clock and the rate.
    void Update();
    void AdvanceClock();
    // Restarts the time base (elapsed time, pause, scale, fixed step and the frame-rate sample).
    double Reset();
    void Pause();
    void Resume();
    // Negative or NaN scales become 0; the fixed step follows the scale.
    void SetTimeScale(float scale);

    double GetCurrentTime() const;
    // Seconds since the last reset without paused time, as measured at the last update.
    float GetElapsedTime() const;
    float GetTotalScaledTime() const { return static_cast<float>(totalScaledTime); }
    static float GetFPS();

    uint32_t StartProfileArea(const std::wstring& name);
    void EndProfileArea(const std::wstring& name);
    const ProfileArea* GetProfileArea(const std::wstring& name) const;
    void PostProfileArea(const std::wstring& name);
    void PostProfileAreaTimed(const std::wstring& name);
    void WriteProfileArea(const std::wstring& name);
    static uint32_t StartProfile(const std::wstring& name) { return Instance()->StartProfileArea(name); }
    static void EndProfile(const std::wstring& name) { Instance()->EndProfileArea(name); }

    static double GetJulianCenturies(const ClockTime& clock);
    static double JulianCenturiesFromDay(double julianDay) { return (julianDay - 2451545.0) / 36525.0; }
    static double DaysSinceEpoch(double julianDay) { return julianDay - 2451545.0; }
    static ClockTime ReflectYear(const ClockTime& clock);

    // Test seam: replaces the performance counter with a fixed reading in seconds (negative: the real counter).
    void OverrideNow(double seconds) { m_overrideNow = seconds; }

    float timeFactor = 1.0f;
    ClockTime clock;
    bool paused = false;
    double deltaTime = 0.0;
    double unscaledDeltaTime = 0.0;
    float fixedDeltaTime = 0.01f;
    float configuredFixedDeltaTime = 0.0f;
    float timeScale = 1.0f;
    float framesPerSecond = 0.0f;
    double pauseStart = 0.0;
    double startTime = 0.0;
    double currentTime = 0.0;
    double pausedTotal = 0.0;
    double lastFrameTime = 0.0;
    double lastRateSample = 0.0;
    uint32_t framesSinceSample = 0;
    uint32_t frameCount = 0;
    double secondsPerTick = 1.0;
    double totalScaledTime = 0.0;

private:
    std::string ProfileReport(const std::wstring& name, ProfileArea& area);

    std::unordered_map<std::wstring, ProfileArea> m_profileAreas;
    double m_overrideNow = -1.0;
};
