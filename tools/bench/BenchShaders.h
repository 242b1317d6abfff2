#pragma once
// What the benchmarks' own Direct3D loops share: a millisecond clock and shaders compiled from
// source at start-up.

#include <d3dcommon.h>
#include <wrl/client.h>

// The performance counter in milliseconds.
double NowMilliseconds();

// The entry point "main" of the source compiled for the target profile ("vs_5_0", "ps_5_0"); null,
// with the compiler's message on stderr under the name given, when it does not compile.
Microsoft::WRL::ComPtr<ID3DBlob> CompileBenchShader(const char* source, const char* target, const char* name);
