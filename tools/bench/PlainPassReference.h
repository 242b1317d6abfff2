#pragma once
#include <d3d11.h>

// What a plain Direct3D 11 loop costs on this device, measured in the same run as a frame benchmark
// so that both share the machine's load: one full-screen pass of a chain (a triangle covering a width x
// height RGBA16F target while sampling the target the pass before it drew) and one small draw with
// its own discard-mapped constant buffer. A pass's figure includes waiting for the GPU to finish it,
// as a frame does at its present; a draw's is the CPU time to issue and flush it, as the draw
// benchmark measures. The overdrawn figure is the same pass drawn again and again into one target
// from one source, which the rasteriser may skip but for the last: for comparison only.
struct PlainPassCosts
{
    double fullScreenPassMilliseconds = 0.0;
    double overdrawnPassMilliseconds = 0.0;
    double drawMicroseconds = 0.0;
    bool valid = false;
};

// Restores no state: call it after the frames being measured. Invalid (and a message on stderr)
// when a shader, texture or query cannot be made.
PlainPassCosts MeasurePlainPassCosts(ID3D11Device* device, ID3D11DeviceContext* context, int width, int height);
