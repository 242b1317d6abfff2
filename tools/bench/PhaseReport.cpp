/*
 * Turns a FrameProfiler's per-phase samples into one printed row per phase. Counts are averaged
 * over the profiled frames, and pixel counts become full-resolution-equivalent passes by dividing
 * by screenPixels. Draws and passes are summed over the rows and priced with the PlainPassCosts to
 * give the frame's floor. Without at least one frame and a positive screenPixels, it prints a
 * single line instead.
 */
#include "tools/bench/PhaseReport.h"

#include <cstdio>
#include <string>

namespace
{
// Keeps each wchar_t below 128 as its char and turns any other into '?', one char per code unit,
// so the name keeps the length that the %-44s padding counts.
std::string Narrow(const std::wstring& text)
{
    std::string narrow;
    for (wchar_t c : text)
        narrow.push_back(c < 128 ? char(c) : '?');
    return narrow;
}
}   // namespace

void PrintPhaseReport(const FrameProfiler& profiler, const PlainPassCosts& plain, double screenPixels)
{
    const double frames = double(profiler.GetFrameCount());
    // Both values are divisors below, so zero or negative input stops here before any table is
    // printed.
    if (frames <= 0.0 || screenPixels <= 0.0)
    {
        std::printf("phases: no frames profiled\n");
        return;
    }
    std::printf("\nphases over %.0f frames (ms; GPU from timestamp queries%s)\n", frames,
                profiler.HasGpuTimes() ? "" : ": not offered by this device");
    std::printf("%-44s %8s %8s %8s %8s %8s %8s %8s %8s\n", "phase", "cpu med", "cpu p99", "gpu med", "gpu p99", "draws",
                "passes", "calls", "cpu/call");
    double totalDraws = 0.0;
    double totalPasses = 0.0;
    for (const FrameProfiler::Phase& phase : profiler.GetPhases())
    {
        // With no '/' in the path, rfind gives npos and npos + 1 wraps to 0, so the whole path is
        // used. For example, "frame/shadows/cascade" at depth 2 prints as "    cascade".
        const std::string name =
            std::string(size_t(phase.depth) * 2, ' ') + Narrow(phase.path.substr(phase.path.rfind(L'/') + 1));
        const double draws = phase.draws / frames;
        // For example, 614400 pixels over 2 frames on a 640 x 480 screen (307200 pixels) gives
        // 1.00 pass per frame.
        const double passes = phase.pixels / frames / screenPixels;
        totalDraws += draws;
        totalPasses += passes;
        double cpuSum = 0.0;
        for (double milliseconds : phase.cpuMilliseconds)
            cpuSum += milliseconds;
        // Mean CPU time of one call: a fixed step runs as often as the frame's length asks for, so
        // its per-frame figure follows the frame time and its per-call one does not.
        const double perCall = phase.calls > 0.0 ? cpuSum / phase.calls : 0.0;
        std::printf("%-44s %8.2f %8.2f %8.2f %8.2f %8.1f %8.2f %8.1f %8.3f\n", name.c_str(),
                    FrameProfiler::Median(phase.cpuMilliseconds), FrameProfiler::Percentile99(phase.cpuMilliseconds),
                    FrameProfiler::Median(phase.gpuMilliseconds), FrameProfiler::Percentile99(phase.gpuMilliseconds),
                    draws, passes, phase.calls / frames, perCall);
    }
    std::printf("per frame: %.1f draws, %.2f full-resolution-equivalent passes\n", totalDraws, totalPasses);
    // The table is already printed; only the floor is left out.
    if (!plain.valid)
    {
        std::printf("floor: not measured (the plain reference could not run)\n");
        return;
    }
    // Dividing by 1000 turns microseconds into milliseconds. For example, 3.5 passes x 0.4 ms plus
    // 2000 draws x 5 us gives 1.4 + 10 = 11.4 ms.
    const double floor = plain.fullScreenPassMilliseconds * totalPasses + plain.drawMicroseconds * totalDraws / 1000.0;
    std::printf("plain full-screen pass: %.3f ms (%.3f ms when each overwrites the last); plain draw: %.2f us\n",
                plain.fullScreenPassMilliseconds, plain.overdrawnPassMilliseconds, plain.drawMicroseconds);
    std::printf("floor: %.2f ms (%.2f passes x %.3f ms + %.1f draws x %.2f us)\n", floor, totalPasses,
                plain.fullScreenPassMilliseconds, totalDraws, plain.drawMicroseconds);
}
