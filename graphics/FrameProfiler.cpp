/*
 * Records per-phase CPU and GPU times over frames. BeginFrame and EndFrame bracket each frame, and
 * each BeginScope/EndScope pair inside it becomes a record pointing at a phase found or made by
 * its path. With GPU timing, each frame fills one slot of a four-slot ring: a disjoint query, a
 * growing pool of timestamp queries, and the frame's records. EndFrame ends the slot, moves to the
 * next one and reads back other finished slots without waiting. Without GPU timing, records live
 * only while their scopes are open.
 */
#include "graphics/FrameProfiler.h"

#include <windows.h>

#include <algorithm>
#include <cmath>

namespace
{
// Frames in flight before a frame's GPU timestamps are read back: enough that reading them never
// waits on the GPU in a running game.
constexpr size_t kGpuFramesInFlight = 4;
// The longest a read-back waits for a frame before its GPU times are dropped.
constexpr DWORD kResolveWaitMilliseconds = 1000;
}   // namespace

FrameProfiler* FrameProfiler::s_active = nullptr;

FrameProfiler::FrameProfiler(ID3D11Device* device, ID3D11DeviceContext* context) : m_device(device), m_context(context)
{
    // A null device or context leaves the ring empty and GPU timing off; CPU scopes still work.
    if (!m_device || !m_context)
        return;
    m_gpuFrames.resize(kGpuFramesInFlight);
    D3D11_QUERY_DESC description{D3D11_QUERY_TIMESTAMP_DISJOINT, 0};
    // One refused disjoint query turns GPU timing off for every slot.
    m_gpuTiming = true;
    for (GpuFrame& frame : m_gpuFrames)
        if (FAILED(m_device->CreateQuery(&description, frame.disjoint.GetAddressOf())))
            m_gpuTiming = false;
}

FrameProfiler::~FrameProfiler()
{
    if (s_active == this)
        s_active = nullptr;
}

double FrameProfiler::NowMilliseconds()
{
    // Counter ticks per millisecond, read once. At a frequency of 10,000,000 this is 10,000, so
    // two reads 25,000 ticks apart differ by 2.5 ms.
    static const double ticksPerMillisecond = []
    {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return double(frequency.QuadPart) / 1000.0;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return double(now.QuadPart) / ticksPerMillisecond;
}

void FrameProfiler::BeginFrame()
{
    if (m_inFrame)
        EndFrame();
    m_inFrame = true;
    m_openRecords.clear();
    std::fill(m_frameCpu.begin(), m_frameCpu.end(), 0.0);
    std::fill(m_ranThisFrame.begin(), m_ranThisFrame.end(), false);
    if (m_gpuTiming)
    {
        GpuFrame& frame = m_gpuFrames[m_currentFrame];
        // The ring has come round to a slot whose results were never read back. Its queries are
        // about to be reused, so this waits for them.
        if (frame.pending)
            Resolve(frame, true);
        frame.records.clear();
        frame.usedTimestamps = 0;
        m_context->Begin(frame.disjoint.Get());
    }
}

void FrameProfiler::EndFrame()
{
    if (!m_inFrame)
        return;
    while (!m_openRecords.empty())
        EndScope();
    m_inFrame = false;
    ++m_frameCount;
    // Only phases that ran get an entry, so a phase run in 3 of 10 frames has 3 CPU values and
    // frames 3.
    for (size_t i = 0; i < m_phases.size(); ++i)
    {
        if (!m_ranThisFrame[i])
            continue;
        m_phases[i].cpuMilliseconds.push_back(m_frameCpu[i]);
        ++m_phases[i].frames;
    }
    if (!m_gpuTiming)
        return;
    GpuFrame& frame = m_gpuFrames[m_currentFrame];
    m_context->End(frame.disjoint.Get());
    frame.pending = true;
    m_currentFrame = (m_currentFrame + 1) % m_gpuFrames.size();
    // Other pending slots are polled without waiting; any not yet done stay pending for a later
    // frame.
    for (GpuFrame& older : m_gpuFrames)
        if (older.pending && &older != &frame)
            Resolve(older, false);
}

void FrameProfiler::Finish()
{
    if (m_inFrame)
        EndFrame();
    // Oldest first, so the per-frame lists stay in frame order.
    for (size_t i = 0; i < m_gpuFrames.size(); ++i)
    {
        // m_currentFrame is the next slot to write, which is also the one written longest ago.
        GpuFrame& frame = m_gpuFrames[(m_currentFrame + i) % m_gpuFrames.size()];
        if (frame.pending)
            Resolve(frame, true);
    }
}

size_t FrameProfiler::PhaseFor(const std::wstring& path, int depth)
{
    auto found = m_phaseByPath.find(path);
    if (found != m_phaseByPath.end())
        return found->second;
    // A new phase grows the per-frame sum and flag lists alongside it, so one index is valid in
    // all three. Depth is fixed when the phase is first seen.
    Phase phase;
    phase.path = path;
    phase.depth = depth;
    m_phases.push_back(std::move(phase));
    m_frameCpu.push_back(0.0);
    m_ranThisFrame.push_back(false);
    m_phaseByPath.emplace(path, m_phases.size() - 1);
    return m_phases.size() - 1;
}

int FrameProfiler::IssueTimestamp()
{
    if (!m_gpuTiming)
        return -1;
    GpuFrame& frame = m_gpuFrames[m_currentFrame];
    // The pool grows by one query when this frame needs more stamps than the slot has. A refused
    // query gives -1, which Resolve skips.
    if (frame.usedTimestamps == frame.timestamps.size())
    {
        D3D11_QUERY_DESC description{D3D11_QUERY_TIMESTAMP, 0};
        Microsoft::WRL::ComPtr<ID3D11Query> query;
        if (FAILED(m_device->CreateQuery(&description, query.GetAddressOf())))
            return -1;
        frame.timestamps.push_back(query);
    }
    const uint32_t index = frame.usedTimestamps++;
    m_context->End(frame.timestamps[index].Get());
    return int(index);
}

void FrameProfiler::BeginScope(const std::wstring& name)
{
    if (!m_inFrame)
        return;
    // With GPU timing, records stay in the slot's list until read back; otherwise they go in a
    // list emptied when the outermost scope closes.
    std::vector<Record>& records = m_gpuTiming ? m_gpuFrames[m_currentFrame].records : m_cpuRecords;
    // A child's path is its parent phase's path plus its name: MotionBlurPass opened inside
    // PostRender becomes "PostRender/MotionBlurPass" at depth 1.
    const std::wstring path =
        m_openRecords.empty() ? name : m_phases[records[m_openRecords.back()].phase].path + L"/" + name;
    Record record;
    record.phase = PhaseFor(path, int(m_openRecords.size()));
    record.beginQuery = IssueTimestamp();
    record.cpuStart = NowMilliseconds();
    records.push_back(record);
    m_openRecords.push_back(records.size() - 1);
}

void FrameProfiler::EndScope()
{
    if (!m_inFrame || m_openRecords.empty())
        return;
    std::vector<Record>& records = m_gpuTiming ? m_gpuFrames[m_currentFrame].records : m_cpuRecords;
    // The reference stays valid after the pop, since only the index list shrinks.
    Record& record = records[m_openRecords.back()];
    m_openRecords.pop_back();
    record.cpuEnd = NowMilliseconds();
    record.endQuery = IssueTimestamp();
    // Spans add up within the frame: a pass run once for each of three lights gives one CPU value
    // of three spans.
    m_frameCpu[record.phase] += record.cpuEnd - record.cpuStart;
    m_ranThisFrame[record.phase] = true;
    m_phases[record.phase].calls += 1.0;
    if (!m_gpuTiming && m_openRecords.empty())
        m_cpuRecords.clear();
}

void FrameProfiler::CountDraw()
{
    if (!m_inFrame || m_openRecords.empty())
        return;
    const std::vector<Record>& records = m_gpuTiming ? m_gpuFrames[m_currentFrame].records : m_cpuRecords;
    m_phases[records[m_openRecords.back()].phase].draws += 1.0;
}

void FrameProfiler::AddPixels(double pixels)
{
    if (!m_inFrame || m_openRecords.empty())
        return;
    const std::vector<Record>& records = m_gpuTiming ? m_gpuFrames[m_currentFrame].records : m_cpuRecords;
    m_phases[records[m_openRecords.back()].phase].pixels += pixels;
}

bool FrameProfiler::Resolve(GpuFrame& frame, bool wait)
{
    // When not waiting, GetData is told not to flush, so polling does not push queued commands to
    // the device.
    const UINT flags = wait ? 0 : D3D11_ASYNC_GETDATA_DONOTFLUSH;
    D3D11_QUERY_DATA_TIMESTAMP_DISJOINT disjoint{};
    const DWORD start = GetTickCount();
    HRESULT result;
    while ((result = m_context->GetData(frame.disjoint.Get(), &disjoint, sizeof(disjoint), flags)) == S_FALSE)
    {
        if (!wait)
            return false;
        // After about a second the frame is given up: it is marked not pending and adds no GPU
        // times.
        if (GetTickCount() - start > kResolveWaitMilliseconds)
        {
            frame.pending = false;
            return false;
        }
        Sleep(0);
    }
    frame.pending = false;
    // A disjoint result or zero frequency leaves the stamps unusable, so the frame adds nothing
    // but is no longer pending.
    if (FAILED(result) || disjoint.Disjoint || disjoint.Frequency == 0)
        return false;

    std::vector<double> sums(m_phases.size(), 0.0);
    std::vector<bool> seen(m_phases.size(), false);
    for (const Record& record : frame.records)
    {
        if (record.beginQuery < 0 || record.endQuery < 0)
            continue;
        UINT64 begin = 0, end = 0;
        // The end stamp is the later one: once it is there, so is the begin.
        while (m_context->GetData(frame.timestamps[record.endQuery].Get(), &end, sizeof(end), 0) == S_FALSE)
            if (GetTickCount() - start > kResolveWaitMilliseconds)
                return false;
        if (m_context->GetData(frame.timestamps[record.beginQuery].Get(), &begin, sizeof(begin), 0) != S_OK)
            continue;
        // Ticks to milliseconds: 25,000 ticks at 10,000,000 per second give 2.5 ms. A reversed
        // pair counts as 0.
        sums[record.phase] += end > begin ? double(end - begin) * 1000.0 / double(disjoint.Frequency) : 0.0;
        seen[record.phase] = true;
    }
    // Only phases with a readable stamp pair get a value for this frame.
    for (size_t i = 0; i < sums.size(); ++i)
        if (seen[i])
            m_phases[i].gpuMilliseconds.push_back(sums[i]);
    return true;
}

double FrameProfiler::Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    // For an even count this takes the upper middle value: four values give the third smallest.
    const size_t middle = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + middle, values.end());
    return values[middle];
}

double FrameProfiler::Percentile99(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    // Nearest rank: the smallest value at or above 99% of the list.
    const size_t rank = size_t(std::ceil(0.99 * double(values.size())));
    // Ten values give rank ceil(9.9) = 10 and index 9, which is the largest value.
    const size_t index = std::min(values.size() - 1, rank > 0 ? rank - 1 : 0);
    std::nth_element(values.begin(), values.begin() + index, values.end());
    return values[index];
}
