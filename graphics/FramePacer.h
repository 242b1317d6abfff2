#pragma once

#include <array>
#include <cstddef>

#include <d3d11.h>

// Keeps the device at most a fixed number of frames behind the program. Before a frame is shown,
// the program sleeps until the frame that many presents back has finished on the device; the
// swap chain would otherwise make Present wait for it by spinning on a processor that a software
// rasteriser needs. Holds one event query per frame in flight; without a device it does nothing.
class FramePacer
{
public:
    // Presents the device may be behind when the next frame is shown. One: Wine's swap chain lets
    // the device fall no further behind before it spins, and the engine's own work per frame is a
    // small share of the frame, so a deeper queue would gain nothing.
    static constexpr size_t kFramesInFlight = 1;

    FramePacer() = default;
    FramePacer(const FramePacer&) = delete;
    FramePacer& operator=(const FramePacer&) = delete;
    ~FramePacer() { Release(); }

    // Makes the event queries and asks for a one-millisecond timer while it lives; a query the
    // device refuses leaves its frame unpaced.
    void Init(ID3D11Device* device, ID3D11DeviceContext* context);
    void Release();
    // Sleeps until the frame kFramesInFlight presents back has finished (at most five seconds,
    // in case the device never answers); returns at once for a frame that was never marked.
    void WaitForFrameSlot();
    // Marks the end of the frame just shown.
    void EndFrame();

private:
    ID3D11DeviceContext* m_context = nullptr;
    std::array<ID3D11Query*, kFramesInFlight> m_frameEnds{};
    std::array<bool, kFramesInFlight> m_marked{};
    size_t m_next = 0;
    bool m_timerPeriodSet = false;
};
