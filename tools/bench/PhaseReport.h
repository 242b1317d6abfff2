#pragma once
#include "graphics/FrameProfiler.h"
#include "tools/bench/PlainPassReference.h"

// Prints a frame profile as a table (per phase: CPU and GPU median and 99th percentile, draws and
// full-resolution-equivalent passes per frame, calls per frame and mean CPU time per call) followed by the frame's floor on this rasterizer:
// the plain full-screen pass's cost times the frame's full-resolution-equivalent passes, plus the
// plain per-draw cost times its draws. screenPixels is the camera image's width x height.
void PrintPhaseReport(const FrameProfiler& profiler, const PlainPassCosts& plain, double screenPixels);
