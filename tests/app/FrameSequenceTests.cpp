/*
 * Checks FrameSequence's per-frame call order and its two time accumulators against
 * RecordingStages, a fake that logs each stage call as a string instead of doing work. Each test
 * sets the fake's deltas, eye count or quit point. It then runs RunFrame, RunFrames, RunFixedSteps
 * or RunTimedEvents with a FrameAccumulators and compares the call log or the returned values. The
 * accumulators carry leftover time from one call to the next, so tests that span frames reuse one
 * FrameAccumulators. The last test swaps the fake deltas for the shared MyTime instance to check
 * pause and time scale.
 */
#include "core/Debug.h"
#include "core/FrameSequence.h"
#include "core/MyTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Writes down every step the frame sequence takes; deltas, eye count and the quit flag are set
// by the test.
struct RecordingStages
{
    std::vector<std::string> calls;
    double scaledDelta = 0.0;
    double unscaledDelta = 0.0;
    int eyes = 1;
    int quitAfterFrames = -1;   // negative: never
    // Counted by EndFrame; QuitRequested compares it with quitAfterFrames.
    int framesEnded = 0;

    void Record(const std::string& call) { calls.push_back(call); }

    void BeginFrame() { Record("BeginFrame"); }
    void NotifyPreRender() { Record("NotifyPreRender"); }
    void UpdateTime() { Record("UpdateTime"); }
    void UpdateInput() { Record("UpdateInput"); }
    void Update() { Record("Update"); }
    void MergeColliders() { Record("MergeColliders"); }
    void UpdateSound() { Record("UpdateSound"); }
    double ScaledDelta() const { return scaledDelta; }
    double UnscaledDelta() const { return unscaledDelta; }
    void FixedUpdate() { Record("FixedUpdate"); }
    void CollisionStep() { Record("CollisionStep"); }
    void PostFrameRate() { Record("PostFrameRate"); }
    void FlushTimedLogs() { Record("FlushTimedLogs"); }
    void ClearMainTarget() { Record("ClearMainTarget"); }
    void BeginCleanup() { Record("BeginCleanup"); }
    int EyeCount() const { return eyes; }
    // The eye index goes into the call name so the stereo test can tell eye 0's steps from eye
    // 1's.
    void SetEye(int eye) { Record("SetEye" + std::to_string(eye)); }
    void PreRender() { Record("PreRender"); }
    void ClearEyeTarget() { Record("ClearEyeTarget"); }
    void RenderShadowmaps() { Record("RenderShadowmaps"); }
    void UpdateMatrixBuffer() { Record("UpdateMatrixBuffer"); }
    void RenderScenePhases() { Record("RenderScenePhases"); }
    void PostRender() { Record("PostRender"); }
    void RenderLatePhases() { Record("RenderLatePhases"); }
    void RenderGUI() { Record("RenderGUI"); }
    void NotifyPostRender() { Record("NotifyPostRender"); }
    void Present() { Record("Present"); }
    void EndFrame()
    {
        Record("EndFrame");
        ++framesEnded;
    }
    void PumpMessages() { Record("PumpMessages"); }
    // True once EndFrame has run quitAfterFrames times, so with quitAfterFrames 0 it is already
    // true before any frame.
    bool QuitRequested() const { return quitAfterFrames >= 0 && framesEnded >= quitAfterFrames; }

    int Count(const std::string& call) const
    {
        int n = 0;
        for (const std::string& c : calls)
            n += c == call ? 1 : 0;
        return n;
    }
};

// The 1000-second default span keeps the timed-event flush out of tests that do not ask for it.
FrameSettings Settings(float fixedStep, float span = 1000.0f, bool postFrameCounter = false)
{
    FrameSettings settings;
    settings.fixedStep = fixedStep;
    settings.timedEventSpan = span;
    settings.postFrameCounter = postFrameCounter;
    return settings;
}

// The per-eye steps without RenderShadowmaps, which the stereo test inserts into eye 0's run only.
const std::vector<std::string> kEyeSteps = {"PreRender",  "ClearEyeTarget",   "UpdateMatrixBuffer", "RenderScenePhases",
                                            "PostRender", "RenderLatePhases", "RenderGUI"};
}   // namespace

TEST(FrameSequence, OneFrameRunsEveryStepInTheLoopOrder)
{
    RecordingStages stages;
    stages.scaledDelta = 0.025;
    stages.unscaledDelta = 0.025;
    FrameAccumulators accumulators;
    // A scaled 0.025 against a 0.01 step gives two FixedUpdate/CollisionStep pairs (0.025, 0.015,
    // 0.005 left). An unscaled 0.025 passes the 0.02 span, so the logs flush, and postFrameCounter
    // adds PostFrameRate.
    FrameSequence::RunFrame(stages, accumulators, Settings(0.01f, 0.02f, true));

    const std::vector<std::string> expected = {
        "BeginFrame",     "NotifyPreRender",  "UpdateTime",       "UpdateInput",        "Update",
        "MergeColliders", "UpdateSound",      "FixedUpdate",      "CollisionStep",      "FixedUpdate",
        "CollisionStep",  "PostFrameRate",    "FlushTimedLogs",   "ClearMainTarget",    "BeginCleanup",
        "PreRender",      "ClearEyeTarget",   "RenderShadowmaps", "UpdateMatrixBuffer", "RenderScenePhases",
        "PostRender",     "RenderLatePhases", "RenderGUI",        "NotifyPostRender",   "Present",
        "EndFrame",       "PumpMessages"};
    EXPECT_EQ(stages.calls, expected);
}

TEST(FrameSequence, StereoRendersEveryEyeStepTwiceButShadowsAndPresentOnce)
{
    RecordingStages stages;
    stages.eyes = 2;
    FrameAccumulators accumulators;
    FrameSequence::RunFrame(stages, accumulators, Settings(0.01f));

    auto begin = std::find(stages.calls.begin(), stages.calls.end(), "BeginCleanup");
    auto end = std::find(stages.calls.begin(), stages.calls.end(), "NotifyPostRender");
    ASSERT_NE(begin, stages.calls.end());
    ASSERT_NE(end, stages.calls.end());
    // The calls strictly between BeginCleanup and NotifyPostRender are the per-eye rendering.
    std::vector<std::string> eyes(begin + 1, end);

    std::vector<std::string> expected = {"SetEye0"};
    expected.insert(expected.end(), kEyeSteps.begin(), kEyeSteps.end());
    // Index 3 follows SetEye0, PreRender and ClearEyeTarget, so only the first eye renders the
    // shadow maps.
    expected.insert(expected.begin() + 3, "RenderShadowmaps");
    expected.push_back("SetEye1");
    expected.insert(expected.end(), kEyeSteps.begin(), kEyeSteps.end());
    EXPECT_EQ(eyes, expected);
    EXPECT_EQ(stages.Count("Present"), 1);
    EXPECT_EQ(stages.Count("RenderShadowmaps"), 1);
}

TEST(FrameSequence, SingleEyeNeverSetsAnEyeIndex)
{
    RecordingStages stages;
    FrameAccumulators accumulators;
    FrameSequence::RunFrame(stages, accumulators, Settings(0.01f));
    EXPECT_EQ(stages.Count("SetEye0"), 0);
    // One eye still runs the eye steps once, only without SetEye.
    EXPECT_EQ(stages.Count("PreRender"), 1);
}

TEST(FrameSequence, FixedStepsKeepTheRemainderBetweenFrames)
{
    struct Case
    {
        std::vector<double> deltas;
        std::vector<int> steps;
    };
    // The accumulator adds each scaled delta and runs a step while it is strictly greater than
    // 0.01, taking off one step each time: 0.095 runs nine steps and keeps 0.005.
    const Case cases[] = {
        {{0.025, 0.004}, {2, 0}},             // 0.005 left, then 0.009: none
        {{0.025, 0.004, 0.002}, {2, 0, 1}},   // 0.011 after the third frame
        {{0.01}, {0}},                        // exactly one step waits (strictly greater)
        {{0.0, 0.0, 0.0}, {0, 0, 0}},         // paused or time scale 0
        {{0.095}, {9}},                       // no cap on the steps of one frame
        {{0.004, 0.004, 0.004}, {0, 0, 1}},
    };
    for (const Case& c : cases)
    {
        RecordingStages stages;
        // A fresh FrameAccumulators per case, so the remainder carries over only between that
        // case's frames.
        FrameAccumulators accumulators;
        for (size_t i = 0; i < c.deltas.size(); ++i)
        {
            stages.scaledDelta = c.deltas[i];
            const int before = stages.Count("FixedUpdate");
            FrameSequence::RunFrame(stages, accumulators, Settings(0.01f));
            EXPECT_EQ(stages.Count("FixedUpdate") - before, c.steps[i])
                << "frame " << i << " of case " << c.deltas.size();
            // Each fixed step pairs FixedUpdate with CollisionStep, so the totals stay equal after
            // every frame.
            EXPECT_EQ(stages.Count("FixedUpdate"), stages.Count("CollisionStep"));
        }
    }
}

TEST(FrameSequence, EveryFixedUpdateIsFollowedByItsCollisionStep)
{
    RecordingStages stages;
    stages.scaledDelta = 0.035;
    FrameAccumulators accumulators;
    // 0.035 passes the step at 0.035, 0.025 and 0.015, leaving 0.005: three steps, returned as the
    // count.
    EXPECT_EQ(FrameSequence::RunFixedSteps(stages, accumulators, Settings(0.01f)), 3);
    EXPECT_EQ(stages.calls, (std::vector<std::string>{"FixedUpdate", "CollisionStep", "FixedUpdate", "CollisionStep",
                                                      "FixedUpdate", "CollisionStep"}));
}

TEST(FrameSequence, NonPositiveFixedStepNeverSpins)
{
    for (float step : {0.0f, -0.01f})
    {
        RecordingStages stages;
        stages.scaledDelta = 0.5;
        FrameAccumulators accumulators;
        // With a zero or negative step, subtracting never brings the accumulator down, so zero
        // steps are expected for half a second of scaled time.
        EXPECT_EQ(FrameSequence::RunFixedSteps(stages, accumulators, Settings(step)), 0);
        EXPECT_EQ(stages.Count("FixedUpdate"), 0);
    }
}

TEST(FrameSequence, TimedEventsFlushOncePerSpanAndTakeOneSpanPerFrame)
{
    RecordingStages stages;
    FrameAccumulators accumulators;
    const FrameSettings settings = Settings(0.01f, 1.0f, true);
    // 0.6 s frames: 0.6, 1.2 (flush, 0.2), 0.8, 1.4 (flush, 0.4)
    std::vector<bool> flushed;
    for (int i = 0; i < 4; ++i)
    {
        stages.unscaledDelta = 0.6;
        flushed.push_back(FrameSequence::RunTimedEvents(stages, accumulators, settings));
    }
    EXPECT_EQ(flushed, (std::vector<bool>{false, true, false, true}));
    // 1.4 after the second flush, less one span.
    EXPECT_NEAR(accumulators.timedEvents, 0.4f, 1e-5f);
    EXPECT_EQ(stages.Count("PostFrameRate"), 2);

    // A long frame leaves a backlog that is taken off one span per frame.
    stages.unscaledDelta = 3.0;
    // 0.4 plus 3.0 gives 3.4: one flush keeps 2.4. The zero-delta calls then take it to 1.4 and
    // 0.4, and 0.4 does not pass the span, so the third returns false.
    EXPECT_TRUE(FrameSequence::RunTimedEvents(stages, accumulators, settings));
    EXPECT_NEAR(accumulators.timedEvents, 2.4f, 1e-5f);
    stages.unscaledDelta = 0.0;
    EXPECT_TRUE(FrameSequence::RunTimedEvents(stages, accumulators, settings));
    EXPECT_TRUE(FrameSequence::RunTimedEvents(stages, accumulators, settings));
    EXPECT_FALSE(FrameSequence::RunTimedEvents(stages, accumulators, settings));
}

TEST(FrameSequence, FrameRateIsPostedOnlyWhenAskedFor)
{
    RecordingStages stages;
    stages.unscaledDelta = 2.0;
    FrameAccumulators accumulators;
    // 2.0 passes the 1.0 span and flushes the logs, but postFrameCounter is false, so no frame
    // rate is posted.
    EXPECT_TRUE(FrameSequence::RunTimedEvents(stages, accumulators, Settings(0.01f, 1.0f, false)));
    EXPECT_EQ(stages.Count("PostFrameRate"), 0);
    EXPECT_EQ(stages.Count("FlushTimedLogs"), 1);
}

TEST(FrameSequence, ZeroSpanFlushesEveryFrameOnceTimeHasPassed)
{
    RecordingStages stages;
    FrameAccumulators accumulators;
    const FrameSettings settings = Settings(0.01f, 0.0f);
    stages.unscaledDelta = 0.0;
    // A zero accumulator does not pass a zero span, so the test is strict. Subtracting a zero span
    // keeps 0.016, 0.032 and 0.048, so even a zero delta then flushes.
    EXPECT_FALSE(FrameSequence::RunTimedEvents(stages, accumulators, settings));
    stages.unscaledDelta = 0.016;
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(FrameSequence::RunTimedEvents(stages, accumulators, settings));
    stages.unscaledDelta = 0.0;
    EXPECT_TRUE(FrameSequence::RunTimedEvents(stages, accumulators, settings));   // stays positive
}

TEST(FrameSequence, QuitDuringAFrameEndsTheLoopAfterThatFrame)
{
    // quitAfter 0 shows the quit check comes before the first frame. The others show that exactly
    // that many frames run and that PumpMessages is the last call.
    for (int quitAfter : {0, 1, 3})
    {
        RecordingStages stages;
        stages.quitAfterFrames = quitAfter;
        FrameAccumulators accumulators;
        FrameSequence::RunFrames(stages, accumulators, Settings(0.01f));
        EXPECT_EQ(stages.framesEnded, quitAfter);
        EXPECT_EQ(stages.Count("BeginFrame"), quitAfter);
        if (quitAfter > 0)
        {
            EXPECT_EQ(stages.calls.back(), "PumpMessages");
        }
    }
}

namespace
{
// Takes its deltas from the real clock, driven by a fixed counter reading.
struct ClockDrivenStages : RecordingStages
{
    MyTime* time = nullptr;
    double now = 0.0;
    double step = 0.0;

    // Hides the non-virtual RecordingStages::UpdateTime. It moves the overridden clock on by step
    // and lets MyTime work out the deltas, which ScaledDelta and UnscaledDelta then report.
    void UpdateTime()
    {
        now += step;
        time->OverrideNow(now);
        time->Update();
    }
    double ScaledDelta() const { return time->deltaTime; }
    double UnscaledDelta() const { return time->unscaledDeltaTime; }
};
}   // namespace

TEST(FrameSequence, PauseAndTimeScaleReachTheFixedStepsButNotTheTimedEvents)
{
    MyTime* time = MyTime::Instance();
    ClockDrivenStages stages;
    stages.time = time;
    stages.now = 100.0;
    time->OverrideNow(stages.now);
    time->configuredFixedDeltaTime = 0.01f;
    // Reset at the overridden 100.0 makes the first frame's delta 0.0251: two steps and 0.0051
    // left.
    time->Reset();
    stages.step = 0.0251;
    FrameAccumulators accumulators;
    const FrameSettings settings = Settings(0.01f, 0.05f);

    FrameSequence::RunFrame(stages, accumulators, settings);
    EXPECT_EQ(stages.Count("FixedUpdate"), 2);

    // Half speed: 0.0251 real seconds bank 0.01255 scaled seconds, on top of the 0.0051 left.
    time->SetTimeScale(0.5f);
    // The fixed delta follows the time scale: 0.01 × 0.5.
    EXPECT_FLOAT_EQ(time->fixedDeltaTime, 0.005f);
    FrameSequence::RunFrame(stages, accumulators, settings);
    // 0.0051 plus 0.01255 gives 0.01765, which passes 0.01 once: one more step.
    EXPECT_EQ(stages.Count("FixedUpdate"), 3);

    // Paused: no scaled time, no fixed step; the timed events keep counting the last real delta.
    time->Pause();
    const int flushesBefore = stages.Count("FlushTimedLogs");
    for (int i = 0; i < 4; ++i)
        FrameSequence::RunFrame(stages, accumulators, settings);
    EXPECT_EQ(time->deltaTime, 0.0);
    EXPECT_EQ(stages.Count("FixedUpdate"), 3);
    // 0.0251 unscaled seconds per frame against a 0.05 span must flush within four frames.
    EXPECT_GT(stages.Count("FlushTimedLogs"), flushesBefore);
    // Six is the two frames before the pause plus the four paused ones.
    EXPECT_EQ(stages.Count("Update"), 6);   // update and rendering still run while paused
    EXPECT_EQ(stages.Count("Present"), 6);

    // MyTime is one shared instance, so the pause and the scale are put back for later tests.
    time->Resume();
    time->SetTimeScale(1.0f);
    time->OverrideNow(-1.0);
}
