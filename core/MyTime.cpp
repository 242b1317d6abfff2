/*
 * Measures frames with the performance counter, or with an overridden reading, and derives the
 * scaled and unscaled deltas, the in-game clock, the frame rate and the elapsed time from them.
 * Pause and Resume shift the time base so that paused spans are left out. Reset sets lastFrameTime
 * and startTime; an Update before it measures its first delta from zero. Profiling areas
 * accumulate per name between Start and End calls and are reported through the debug log.
 */
#include "core/MyTime.h"

#include "core/Configuration.h"
#include "core/Debug.h"

#include <windows.h>

#include <cmath>
#include <cstdio>

MyTime::MyTime()
{
    LARGE_INTEGER frequency;
    // If the frequency cannot be read, secondsPerTick stays 1.0 and raw ticks count as seconds.
    if (QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0)
        secondsPerTick = 1.0 / static_cast<double>(frequency.QuadPart);
    LoadSettings();
}

void MyTime::LoadSettings()
{
    // A missing key gives 0 and replaces the field's initial value; the configured step is kept
    // apart so SetTimeScale and Reset can rescale it and restore it.
    fixedDeltaTime = Configuration::GetFloat("Time.FixedDeltaTime", 0.0f);
    configuredFixedDeltaTime = fixedDeltaTime;
    timeFactor = Configuration::GetFloat("Clock.TimeFactor", 0.0f);
    clock.hour = Configuration::GetInt("Clock.StartHour", 0);
    clock.minute = Configuration::GetInt("Clock.StartMinute", 0);
    clock.seconds = static_cast<float>(Configuration::GetInt("Clock.StartSeconds", 0));
}

double MyTime::GetCurrentTime() const
{
    if (m_overrideNow >= 0.0)
        return m_overrideNow;
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) * secondsPerTick;
}

void MyTime::Update()
{
    // While paused, neither lastFrameTime nor the counters move; Resume resets lastFrameTime so
    // the pause is not measured as one long frame.
    if (paused)
    {
        deltaTime = 0.0;
        return;
    }
    double now = GetCurrentTime();
    currentTime = now;
    double delta = now - lastFrameTime;
    lastFrameTime = now;
    if (delta < 0.0)
        delta = 0.0;
    unscaledDeltaTime = delta;
    deltaTime = static_cast<double>(timeScale) * delta;
    AdvanceClock();
    ++framesSinceSample;
    ++frameCount;

    float elapsed = static_cast<float>(currentTime - pausedTotal - startTime);
    // The rate is sampled over spans longer than a second: 120 frames over 1.5 s give 80.
    if (elapsed - lastRateSample > 1.0)
    {
        framesPerSecond = static_cast<float>(framesSinceSample) / static_cast<float>(elapsed - lastRateSample);
        framesSinceSample = 0;
        lastRateSample = elapsed;
    }
    totalScaledTime += deltaTime;
}

void MyTime::AdvanceClock()
{
    clock.seconds += static_cast<float>(timeFactor * deltaTime);
    // Whole minutes carry into minutes and hours and wrap at midnight: with timeFactor 60 and a
    // 0.5 s frame, 30 in-game seconds are added, so 23:59:50 plus 15 s becomes 00:00:05.
    while (clock.seconds - 60.0f >= 0.0f)
    {
        clock.seconds -= 60.0f;
        if (++clock.minute >= 60)
        {
            clock.minute = 0;
            if (++clock.hour >= 24)
                clock.hour = 0;
        }
    }
}

double MyTime::Reset()
{
    double now = GetCurrentTime();
    startTime = lastFrameTime = now;
    currentTime = now;
    pauseStart = 0.0;
    pausedTotal = 0.0;
    paused = false;
    timeScale = 1.0f;
    fixedDeltaTime = configuredFixedDeltaTime;
    totalScaledTime = 0.0;
    // The elapsed time starts again at 0, so the rate sample must too, or the figure would stall
    // until the new elapsed time passed the old sample.
    lastRateSample = 0.0;
    framesSinceSample = 0;
    return now;
}

void MyTime::Pause()
{
    if (paused)
        return;
    paused = true;
    pauseStart = GetCurrentTime();
}

void MyTime::Resume()
{
    if (!paused)
        return;
    paused = false;
    double now = GetCurrentTime();
    lastFrameTime = now;
    // The pause's length goes into pausedTotal, which the elapsed time subtracts.
    pausedTotal += now - pauseStart;
    pauseStart = 0.0;
}

void MyTime::SetTimeScale(float scale)
{
    // A NaN scale fails the comparison and becomes 0; the step scales from the configured value,
    // so a scale of 0.5 with 0.02 configured gives 0.01.
    timeScale = scale > 0.0f ? scale : 0.0f;
    fixedDeltaTime = timeScale * configuredFixedDeltaTime;
}

float MyTime::GetElapsedTime() const
{
    // While paused, the reading stops at pauseStart, so the elapsed time holds still.
    return static_cast<float>((paused ? pauseStart : currentTime) - pausedTotal - startTime);
}

float MyTime::GetFPS()
{
    MyTime* time = Instance();
    return time ? time->framesPerSecond : 0.0f;
}

uint32_t MyTime::StartProfileArea(const std::wstring& name)
{
    ProfileArea& area = m_profileAreas[name];
    // A Start while the area is still running keeps its first start time, and the per-frame sum
    // restarts only once per frame number.
    if (area.ended)
    {
        area.start = GetCurrentTime();
        area.ended = false;
    }
    if (area.startFrame < frameCount)
    {
        area.startFrame = frameCount;
        area.thisFrame = 0.0;
    }
    return frameCount;
}

void MyTime::EndProfileArea(const std::wstring& name)
{
    auto found = m_profileAreas.find(name);
    if (found == m_profileAreas.end())
    {
        Debug::LogError(L"Could not find profiling area in EndProfileArea call with name: " + name, LogLevel::Message);
        return;
    }
    ProfileArea& area = found->second;
    double now = GetCurrentTime();
    area.ended = true;
    ++area.count;
    // thisFrame is still zero only at the first End of a frame, so frameCount counts the frames in
    // which the area ran.
    if (area.thisFrame == 0.0)
        ++area.frameCount;
    double d = now - area.start;
    area.total += d;
    if (d > area.maximum)
        area.maximum = d;
    if (d < area.minimum)
        area.minimum = d;
    area.last = d;
    area.thisFrame += d;
    area.sincePost += d;
    // Moving start to now lets a second End without a new Start measure from this End.
    area.start = now;
}

const ProfileArea* MyTime::GetProfileArea(const std::wstring& name) const
{
    auto found = m_profileAreas.find(name);
    if (found == m_profileAreas.end())
    {
        Debug::LogError(L"Could not find profiling area in GetProfileArea call with name: " + name, LogLevel::Message);
        return nullptr;
    }
    return &found->second;
}

std::string MyTime::ProfileReport(const std::wstring& name, ProfileArea& area)
{
    double now = GetCurrentTime();
    char numbers[256];
    std::snprintf(numbers, sizeof(numbers),
                  ", Avg ms: %f, Min ms: %f, Max ms: %f, Share of last frame: %f, Share since last post: %f",
                  area.total / area.count * 1000.0, area.minimum * 1000.0, area.maximum * 1000.0,
                  area.thisFrame / static_cast<float>(unscaledDeltaTime), area.sincePost / (now - area.lastPost));
    // Posting resets the since-post figures, so the next report's share covers only the time since
    // this one.
    area.lastPost = now;
    area.sincePost = 0.0;
    return "Area: " + WStringToString(name) + numbers;
}

void MyTime::PostProfileArea(const std::wstring& name)
{
    auto found = m_profileAreas.find(name);
    if (found == m_profileAreas.end())
    {
        // Called only for its error log about the unknown name.
        GetProfileArea(name);
        return;
    }
    Debug::Log(ProfileReport(name, found->second));
}

void MyTime::PostProfileAreaTimed(const std::wstring& name)
{
    auto found = m_profileAreas.find(name);
    if (found == m_profileAreas.end())
    {
        GetProfileArea(name);
        return;
    }
    Debug::AddTimedLog(WStringToString(name), ProfileReport(name, found->second));
}

void MyTime::WriteProfileArea(const std::wstring& name)
{
    auto found = m_profileAreas.find(name);
    if (found == m_profileAreas.end())
    {
        GetProfileArea(name);
        return;
    }
    Debug::WriteToLogFile(WStringToString(name), StringToWString(ProfileReport(name, found->second)));
}

double MyTime::GetJulianCenturies(const ClockTime& clock)
{
    // The year is reflected about 1582 as ReflectYear does, so passing a ReflectYear result uses
    // the original year: 1582 - (1582 - y) = y.
    int year = 1582 - clock.year;
    int month = clock.month;
    // January and February count as months 13 and 14 of the year before.
    if (month <= 2)
    {
        year -= 1;
        month += 12;
    }
    double julianDay = std::floor(365.25 * year) + 1720996.5 - (year / 100) + (year / 400) + 30.6001 * (month + 1) +
                       clock.day + (clock.hour + (clock.minute + clock.seconds / 60.0) / 60.0) / 24.0;
    return (julianDay - 2451545.0) / 36525.0;
}

ClockTime MyTime::ReflectYear(const ClockTime& clock)
{
    ClockTime reflected = clock;
    reflected.year = 1582 - clock.year;
    return reflected;
}
