#pragma once
#include <d3d11.h>
#include <wrl/client.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// Per-phase CPU and GPU time of frames, for benchmarks. While a profiler is installed, every named
// device event (D3DClass::BeginEvent/EndEvent: shadow maps, buckets and their passes, reflection,
// GUI, present) and every scope the main loop opens (update, physics) becomes a phase keyed by its
// path ("PostRender/MotionBlurPass"). CPU time is measured around the scope; GPU time with
// timestamp queries where the device offers them, read back a few frames later without stalling.
// A phase met several times in one frame (once per light or eye) adds up within the frame.
// With no profiler installed the hooks cost one pointer test.
class FrameProfiler
{
public:
    struct Phase
    {
        std::wstring path;
        int depth = 0;
        std::vector<double> cpuMilliseconds;   // one entry per frame the phase ran in
        std::vector<double> gpuMilliseconds;   // frames whose timestamps came back
        double draws = 0.0;                    // draws, summed over all frames
        double pixels = 0.0;                   // viewport pixels of the passes, summed over all frames
        double calls = 0.0;                    // scopes closed, summed over all frames
        uint32_t frames = 0;
    };

    // GPU timing is off when device or context is null or the device refuses timestamp queries.
    FrameProfiler(ID3D11Device* device, ID3D11DeviceContext* context);
    ~FrameProfiler();
    FrameProfiler(const FrameProfiler&) = delete;
    FrameProfiler& operator=(const FrameProfiler&) = delete;

    // The profiler the hooks report to; null when none is installed.
    static FrameProfiler* Active() { return s_active; }
    static void Install(FrameProfiler* profiler) { s_active = profiler; }

    void BeginFrame();
    // Closes the frame (scopes left open are closed here) and reads back finished GPU frames.
    void EndFrame();
    // Waits (at most about a second) for every GPU frame still in flight and reads it back.
    void Finish();

    void BeginScope(const std::wstring& name);
    void EndScope();
    // Counted on the innermost open scope.
    void CountDraw();
    void AddPixels(double pixels);

    bool HasGpuTimes() const { return m_gpuTiming; }
    uint32_t GetFrameCount() const { return m_frameCount; }
    // In order of first appearance, so children follow their parent.
    const std::vector<Phase>& GetPhases() const { return m_phases; }

    // Median and 99th percentile of a list of milliseconds (0 for an empty list).
    static double Median(std::vector<double> values);
    static double Percentile99(std::vector<double> values);

    // Opens a scope on the installed profiler for the lifetime of the object.
    class Scope
    {
    public:
        explicit Scope(const wchar_t* name)
        {
            if (FrameProfiler* profiler = Active())
                profiler->BeginScope(name);
        }
        ~Scope()
        {
            if (FrameProfiler* profiler = Active())
                profiler->EndScope();
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

private:
    struct Record
    {
        size_t phase = 0;
        double cpuStart = 0.0;
        double cpuEnd = 0.0;
        int beginQuery = -1;
        int endQuery = -1;
    };
    struct GpuFrame
    {
        Microsoft::WRL::ComPtr<ID3D11Query> disjoint;
        std::vector<Microsoft::WRL::ComPtr<ID3D11Query>> timestamps;
        std::vector<Record> records;
        uint32_t usedTimestamps = 0;
        bool pending = false;
    };

    int IssueTimestamp();
    size_t PhaseFor(const std::wstring& path, int depth);
    // Reads a pending frame back; with wait false, a frame not yet done is left for later.
    bool Resolve(GpuFrame& frame, bool wait);
    static double NowMilliseconds();

    static FrameProfiler* s_active;

    ID3D11Device* m_device = nullptr;
    ID3D11DeviceContext* m_context = nullptr;
    bool m_gpuTiming = false;
    std::vector<GpuFrame> m_gpuFrames;
    size_t m_currentFrame = 0;
    bool m_inFrame = false;
    uint32_t m_frameCount = 0;

    std::vector<Phase> m_phases;
    std::unordered_map<std::wstring, size_t> m_phaseByPath;
    std::vector<Record> m_cpuRecords;    // the open scopes' records when there is no GPU timing
    std::vector<size_t> m_openRecords;   // indices into the current frame's records
    std::vector<double> m_frameCpu;      // per phase, this frame's CPU sum
    std::vector<bool> m_ranThisFrame;
};
