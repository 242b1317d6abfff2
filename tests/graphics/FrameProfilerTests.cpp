#include <gtest/gtest.h>

#include "graphics/D3DClass.h"
#include "graphics/FrameProfiler.h"
#include "tests/support/DeviceFixture.h"

namespace
{
const FrameProfiler::Phase* Find(const FrameProfiler& profiler, const std::wstring& path)
{
    for (const FrameProfiler::Phase& phase : profiler.GetPhases())
        if (phase.path == path)
            return &phase;
    return nullptr;
}

// Opens and closes the given scopes through the device's named events, as the renderer does.
struct InstalledProfiler
{
    explicit InstalledProfiler(FrameProfiler& profiler) { FrameProfiler::Install(&profiler); }
    ~InstalledProfiler() { FrameProfiler::Install(nullptr); }
};
}   // namespace

// Nested scopes become paths; a phase met twice in a frame is one entry for that frame; draws and
// pixels go to the innermost open scope; scopes left open are closed with the frame.
TEST(FrameProfiler, PhasesNestSumWithinAFrameAndCountDrawsOnTheInnermostScope)
{
    FrameProfiler profiler(nullptr, nullptr);
    InstalledProfiler installed(profiler);
    for (int frame = 0; frame < 3; ++frame)
    {
        profiler.BeginFrame();
        {
            FrameProfiler::Scope shadows(L"Shadows");
            profiler.CountDraw();
            {
                FrameProfiler::Scope cascade(L"Cascade");
                profiler.CountDraw();
                profiler.CountDraw();
                profiler.AddPixels(100.0);
            }
            {
                FrameProfiler::Scope cascade(L"Cascade");
                profiler.CountDraw();
            }
        }
        profiler.BeginScope(L"Present");   // never closed by the caller
        profiler.EndFrame();
    }
    // Outside a frame nothing is recorded.
    profiler.BeginScope(L"Late");
    profiler.CountDraw();
    profiler.EndScope();

    EXPECT_EQ(profiler.GetFrameCount(), 3u);
    ASSERT_EQ(profiler.GetPhases().size(), 3u);
    const FrameProfiler::Phase* shadows = Find(profiler, L"Shadows");
    const FrameProfiler::Phase* cascade = Find(profiler, L"Shadows/Cascade");
    const FrameProfiler::Phase* present = Find(profiler, L"Present");
    ASSERT_TRUE(shadows && cascade && present);
    EXPECT_EQ(shadows->depth, 0);
    EXPECT_EQ(cascade->depth, 1);
    EXPECT_EQ(cascade->cpuMilliseconds.size(), 3u);   // two scopes a frame, one entry a frame
    EXPECT_EQ(present->cpuMilliseconds.size(), 3u);
    EXPECT_DOUBLE_EQ(shadows->draws, 3.0);
    EXPECT_DOUBLE_EQ(cascade->draws, 9.0);
    EXPECT_DOUBLE_EQ(cascade->pixels, 300.0);
    EXPECT_DOUBLE_EQ(shadows->pixels, 0.0);
    EXPECT_DOUBLE_EQ(shadows->calls, 3.0);
    EXPECT_DOUBLE_EQ(cascade->calls, 6.0);
    EXPECT_DOUBLE_EQ(present->calls, 3.0);   // closed with each frame
    EXPECT_FALSE(profiler.HasGpuTimes());
    EXPECT_TRUE(cascade->gpuMilliseconds.empty());
    for (double milliseconds : shadows->cpuMilliseconds)
        EXPECT_GE(milliseconds, 0.0);
}

TEST(FrameProfiler, MedianAndNearestRankPercentile)
{
    std::vector<double> hundred;
    for (int i = 100; i >= 1; --i)
        hundred.push_back(double(i));
    EXPECT_DOUBLE_EQ(FrameProfiler::Median(hundred), 51.0);
    EXPECT_DOUBLE_EQ(FrameProfiler::Percentile99(hundred), 99.0);
    EXPECT_DOUBLE_EQ(FrameProfiler::Median({3.0, 1.0, 2.0}), 2.0);
    EXPECT_DOUBLE_EQ(FrameProfiler::Percentile99({3.0, 1.0, 2.0}), 3.0);
    EXPECT_DOUBLE_EQ(FrameProfiler::Median({}), 0.0);
    EXPECT_DOUBLE_EQ(FrameProfiler::Percentile99({}), 0.0);
}

// The device's named events are the renderer's phases; with timestamp queries each frame's GPU
// time of a phase comes back once the frames are finished.
TEST(FrameProfiler, DeviceEventsAreTimedOnTheGpu)
{
    TestDevice test(64, 64);
    ASSERT_TRUE(test.Ready());
    D3DClass& device = test.Device();
    FrameProfiler profiler(device.GetDevice(), device.GetDeviceContext());
    InstalledProfiler installed(profiler);
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    constexpr int kFrames = 6;
    for (int frame = 0; frame < kFrames; ++frame)
    {
        profiler.BeginFrame();
        device.BeginEvent(L"Clear");
        device.ClearRenderTarget(*device.GetMainRenderTarget(), grey);
        device.EndEvent();
        profiler.EndFrame();
    }
    profiler.Finish();
    const FrameProfiler::Phase* clear = Find(profiler, L"Clear");
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->cpuMilliseconds.size(), size_t(kFrames));
    if (!profiler.HasGpuTimes())
        GTEST_SKIP() << "the device offers no timestamp queries";
    // A frame the device declares disjoint (its clock changed) has no trustworthy stamps and is
    // dropped; the others all come back.
    EXPECT_GE(clear->gpuMilliseconds.size(), size_t(kFrames / 2));
    EXPECT_LE(clear->gpuMilliseconds.size(), size_t(kFrames));
    for (double milliseconds : clear->gpuMilliseconds)
        EXPECT_GE(milliseconds, 0.0);
}
