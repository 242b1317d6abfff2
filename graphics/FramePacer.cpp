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
    DeviceError::Check(device->CreateQuery(&description, &m_frameEnd), "CreateQuery(frame end)", LogLevel::Warning);
}

void FramePacer::Release()
{
    if (m_frameEnd)
        m_frameEnd->Release();
    m_frameEnd = nullptr;
    m_marked = false;
    if (m_timerPeriodSet)
        timeEndPeriod(1);
    m_timerPeriodSet = false;
    m_context = nullptr;
}

void FramePacer::WaitForPreviousFrame()
{
    if (!m_context || !m_frameEnd || !m_marked)
        return;
    const DWORD start = GetTickCount();
    BOOL done = FALSE;
    // Sleep(1) rather than a spin: the device's threads need every processor while it works.
    while (m_context->GetData(m_frameEnd, &done, sizeof(done), 0) == S_FALSE &&
           GetTickCount() - start < kFrameWaitLimitMilliseconds)
        Sleep(1);
    m_marked = false;
}

void FramePacer::EndFrame()
{
    if (!m_context || !m_frameEnd)
        return;
    m_context->End(m_frameEnd);
    m_marked = true;
}
