/*
 * Provides the benchmarks' shared helpers: a millisecond clock read from the performance counter,
 * and shader compilation from in-memory source with no macros or includes, giving null and a
 * stderr message on failure.
 */
#include "tools/bench/BenchShaders.h"

#include <windows.h>

#include <d3dcompiler.h>

#include <cstdio>
#include <cstring>

double NowMilliseconds()
{
    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    // Ticks times 1000 over ticks per second gives milliseconds; the frequency is queried again on
    // every call.
    return double(now.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

Microsoft::WRL::ComPtr<ID3DBlob> CompileBenchShader(const char* source, const char* target, const char* name)
{
    Microsoft::WRL::ComPtr<ID3DBlob> code, errors;
    if (FAILED(D3DCompile(source, std::strlen(source), name, nullptr, nullptr, "main", target, 0, 0,
                          code.GetAddressOf(), errors.GetAddressOf())))
    {
        std::fprintf(stderr, "%s: %s does not compile: %s\n", name, target,
                     errors ? static_cast<const char*>(errors->GetBufferPointer()) : "no message");
        return nullptr;
    }
    return code;
}
