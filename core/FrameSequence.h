#pragma once
// The order of one main-loop frame, written once over a `Stages` type that performs each step.
// The application runs it over its real managers; tests run it over a recorder. Stages provides:
//   BeginFrame, NotifyPreRender, UpdateTime, UpdateInput, Update, MergeColliders, UpdateSound,
//   ScaledDelta, UnscaledDelta, FixedUpdate, CollisionStep, PostFrameRate, FlushTimedLogs,
//   ClearMainTarget, BeginCleanup, EyeCount, SetEye, PreRender, ClearEyeTarget, RenderShadowmaps,
//   UpdateMatrixBuffer, RenderScenePhases, PostRender, RenderLatePhases, RenderGUI,
//   NotifyPostRender, Present, EndFrame, PumpMessages and QuitRequested.

// The main loop's two accumulators: they live for the whole process and are never reset.
struct FrameAccumulators
{
    float fixedStep = 0.0f;     // scaled seconds not yet consumed by fixed steps
    float timedEvents = 0.0f;   // unscaled seconds since the last timed-log flush
};

// The frame settings read once when the scene is loaded.
struct FrameSettings
{
    float fixedStep = 0.0f;          // "Time.FixedDeltaTime", seconds; start-up rejects values <= 0
    float timedEventSpan = 0.0f;     // "Debug.FixedTimeEventsSpan", seconds
    bool postFrameCounter = false;   // "Debug.PostFrameCounter"
};

class FrameSequence
{
public:
    // Adds the frame's scaled delta and runs FixedUpdate and the collision step while more than
    // one configured step is banked (strictly greater, so an exact step waits for the next frame).
    // Returns the number of steps taken.
    template <class Stages>
    static int RunFixedSteps(Stages& stages, FrameAccumulators& accumulators, const FrameSettings& settings)
    {
        accumulators.fixedStep += static_cast<float>(stages.ScaledDelta());
        // A non-positive step would never drain the accumulator; start-up refuses it, and the
        // loop must not spin should one arrive anyway.
        if (!(settings.fixedStep > 0.0f))
            return 0;
        int steps = 0;
        while (accumulators.fixedStep > settings.fixedStep)
        {
            accumulators.fixedStep -= settings.fixedStep;
            stages.FixedUpdate();
            stages.CollisionStep();
            ++steps;
        }
        return steps;
    }

    // Adds the unscaled delta; once it passes the span the frame rate is posted (when asked for)
    // and the timed logs are flushed. One span is taken off per frame, whatever the backlog.
    // Returns whether the logs were flushed.
    template <class Stages>
    static bool RunTimedEvents(Stages& stages, FrameAccumulators& accumulators, const FrameSettings& settings)
    {
        accumulators.timedEvents += static_cast<float>(stages.UnscaledDelta());
        if (!(accumulators.timedEvents > settings.timedEventSpan))
            return false;
        if (settings.postFrameCounter)
            stages.PostFrameRate();
        stages.FlushTimedLogs();
        accumulators.timedEvents -= settings.timedEventSpan;
        return true;
    }

    // One frame. The frame worker's first job runs from BeginFrame to BeginCleanup (beside time,
    // input, update, fixed steps and the clears), its second from BeginCleanup to EndFrame (beside
    // the rendering and the present).
    template <class Stages>
    static void RunFrame(Stages& stages, FrameAccumulators& accumulators, const FrameSettings& settings)
    {
        stages.BeginFrame();
        stages.NotifyPreRender();
        stages.UpdateTime();
        stages.UpdateInput();
        stages.Update();
        stages.MergeColliders();
        stages.UpdateSound();
        RunFixedSteps(stages, accumulators, settings);
        RunTimedEvents(stages, accumulators, settings);
        stages.ClearMainTarget();
        stages.BeginCleanup();

        const int eyes = stages.EyeCount();
        for (int eye = 0; eye < eyes; ++eye)
        {
            if (eyes > 1)
                stages.SetEye(eye);
            stages.PreRender();
            stages.ClearEyeTarget();
            // Shadow maps are shared by both eyes.
            if (eye == 0)
                stages.RenderShadowmaps();
            stages.UpdateMatrixBuffer();
            stages.RenderScenePhases();
            stages.PostRender();
            stages.RenderLatePhases();
            stages.RenderGUI();
        }

        stages.NotifyPostRender();
        stages.Present();
        stages.EndFrame();
        stages.PumpMessages();
    }

    // Frames until the quit flag is seen; a flag set during a frame ends the loop after it.
    template <class Stages>
    static void RunFrames(Stages& stages, FrameAccumulators& accumulators, const FrameSettings& settings)
    {
        while (!stages.QuitRequested())
            RunFrame(stages, accumulators, settings);
    }
};
