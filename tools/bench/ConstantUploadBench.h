#pragma once
#include <d3d11_1.h>

// How the way per-draw constants reach the GPU changes the time until the GPU has finished a frame
// of many small draws: a plain Direct3D 11 loop of its own (its own shaders, cube and targets) draws
// the same objects with each upload strategy into a depth-only target (as a shadow map) and into a
// colour target with depth, waits for an event query after the frame and prints the milliseconds
// per frame and microseconds per draw (median of the measured frames), and for colour targets
// whether a few objects' pixels hold their colours ("-" where the objects are too small in the
// target to cover a pixel for sure). Restores no state.
void RunConstantUploadBench(ID3D11Device1* device, ID3D11DeviceContext1* context, int draws);
