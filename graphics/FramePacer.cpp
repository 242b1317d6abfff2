#include "graphics/FramePacer.h"

#include <windows.h>

#include <timeapi.h>

#include "graphics/DeviceError.h"

namespace
{
// Longer than any frame: a device that never answers does not hang the program.
constexpr DWORD kFrameWaitLimitMilliseconds = 5000;
}   // namespace

void FramePacer::Init(ID3D11Device* device, ID3D11DeviceContext* context)
{
    Release();
    m_context = context;
    // Sleep(1) sleeps a whole timer tick, 15.6 ms by default on Windows: a millisecond while paced.
    m_timerPeriodSet = timeBeginPeriod(1) == TIMERR_NOERROR;
    D3D11_QUERY_DESC description{D3D11_QUERY_EVENT, 0};
    for (ID3D11Query*& query : m_frameEnds)
        DeviceError::Check(device->CreateQuery(&description, &query), "CreateQuery(frame end)", LogLevel::Warning);
}

void FramePacer::Release()
{
    for (size_t i = 0; i < kFramesInFlight; ++i)
    {
        if (m_frameEnds[i])
            m_frameEnds[i]->Release();
        m_frameEnds[i] = nullptr;
        m_marked[i] = false;
    }
    if (m_timerPeriodSet)
        timeEndPeriod(1);
    m_timerPeriodSet = false;
    m_context = nullptr;
    m_next = 0;
}

void FramePacer::WaitForFrameSlot()
{
    ID3D11Query* oldest = m_frameEnds[m_next];
    if (!m_context || !oldest || !m_marked[m_next])
        return;
    const DWORD start = GetTickCount();
    BOOL done = FALSE;
    // Sleep(1) rather than a spin: the device's threads need every processor while it works.
    while (m_context->GetData(oldest, &done, sizeof(done), 0) == S_FALSE &&
           GetTickCount() - start < kFrameWaitLimitMilliseconds)
        Sleep(1);
    m_marked[m_next] = false;
}

void FramePacer::EndFrame()
{
    ID3D11Query* query = m_frameEnds[m_next];
    if (!m_context || !query)
        return;
    m_context->End(query);
    m_marked[m_next] = true;
    m_next = (m_next + 1) % kFramesInFlight;
}
