#pragma once

#include <d3d11.h>

// Keeps the device at most one frame behind the program. Before a frame is shown, the program
// sleeps until the frame shown before it has finished on the device; the swap chain would otherwise
// make Present wait for it by spinning on a processor that a software rasteriser needs. One frame:
// Wine's swap chain lets the device fall no further behind before it spins, and the engine's own
// work per frame is a small share of the frame, so a deeper queue would gain nothing. Holds one
// event query; without a device it does nothing.
class FramePacer
{
public:
    FramePacer() = default;
    FramePacer(const FramePacer&) = delete;
    FramePacer& operator=(const FramePacer&) = delete;
    ~FramePacer() { Release(); }

    // Makes the event query and asks for a one-millisecond timer while it lives; a query the device
    // refuses leaves the frames unpaced.
    void Init(ID3D11Device* device, ID3D11DeviceContext* context);
    void Release();
    // Sleeps until the frame shown last has finished (at most five seconds, in case the device
    // never answers); returns at once when no frame has been marked since the last wait.
    void WaitForPreviousFrame();
    // Marks the end of the frame just shown.
    void EndFrame();

private:
    ID3D11DeviceContext* m_context = nullptr;
    ID3D11Query* m_frameEnd = nullptr;
    bool m_marked = false;
    bool m_timerPeriodSet = false;
};
