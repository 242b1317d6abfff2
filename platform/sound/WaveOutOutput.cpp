/*
 * Plays through the waveOut API with a ring of four prepared blocks. Start opens the device with
 * event notification, prepares the blocks and starts a thread that fills and queues every block,
 * then waits on the event and refills whichever blocks the device has marked done. Stop flags the
 * thread, wakes it and joins it before resetting, unpreparing and closing the device, so no block
 * is refilled during teardown.
 */
#include "platform/sound/WaveOutOutput.h"

#include <windows.h>

#include <mmsystem.h>

#include <atomic>
#include <thread>
#include <vector>

namespace FMOD
{
namespace
{
// Four blocks of 1024 frames: about 93 ms queued at 44.1 kHz, enough to ride out a slow frame of
// the game without the device running dry.
constexpr int kBlockCount = 4;
constexpr unsigned kBlockFrames = 1024;
// The timeout lets the loop recheck the stop flag even when no event arrives.
constexpr DWORD kWaitTimeoutMs = 200;
}   // namespace

struct WaveOutOutput::Device
{
    HWAVEOUT handle = nullptr;
    HANDLE blockDone = nullptr;
    WAVEHDR headers[kBlockCount] = {};
    std::vector<int16_t> blocks[kBlockCount];
    unsigned channels = 0;
    RenderCallback render;
    std::thread thread;
    std::atomic<bool> stopping{false};

    // Clears WHDR_DONE before requeueing so Run does not treat the block as finished until the
    // device hands it back.
    void Fill(int index)
    {
        WAVEHDR& header = headers[index];
        render(blocks[index].data(), kBlockFrames);
        header.dwFlags &= ~WHDR_DONE;
        waveOutWrite(handle, &header, sizeof(WAVEHDR));
    }

    void Run()
    {
        for (int i = 0; i < kBlockCount; ++i)
            Fill(i);
        while (!stopping.load())
        {
            // One auto-reset signal may stand for several finished blocks, so every header is
            // checked after each wake.
            WaitForSingleObject(blockDone, kWaitTimeoutMs);
            if (stopping.load())
                break;
            for (int i = 0; i < kBlockCount; ++i)
            {
                if (headers[i].dwFlags & WHDR_DONE)
                    Fill(i);
            }
        }
    }
};

WaveOutOutput::WaveOutOutput() : m_device(std::make_unique<Device>()) {}

WaveOutOutput::~WaveOutOutput()
{
    Stop();
}

int WaveOutOutput::GetDriverCount()
{
    return static_cast<int>(waveOutGetNumDevs());
}

FMOD_RESULT WaveOutOutput::Start(int sampleRate, int channels, RenderCallback render)
{
    Device& device = *m_device;
    // An already open device refuses a second Start.
    if (device.handle || !render || sampleRate <= 0 || channels <= 0)
        return FMOD_ERR_OUTPUT_INIT;

    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(channels);
    format.nSamplesPerSec = static_cast<DWORD>(sampleRate);
    format.wBitsPerSample = 16;
    format.nBlockAlign = static_cast<WORD>(channels * 2);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;

    // Auto-reset and initially unsignalled; the device signals it as blocks complete.
    device.blockDone = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!device.blockDone)
        return FMOD_ERR_OUTPUT_INIT;
    if (waveOutOpen(&device.handle, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(device.blockDone), 0,
                    CALLBACK_EVENT) != MMSYSERR_NOERROR)
    {
        device.handle = nullptr;
        CloseHandle(device.blockDone);
        device.blockDone = nullptr;
        return FMOD_ERR_OUTPUT_INIT;
    }

    device.channels = static_cast<unsigned>(channels);
    device.render = std::move(render);
    for (int i = 0; i < kBlockCount; ++i)
    {
        device.blocks[i].assign(static_cast<size_t>(kBlockFrames) * device.channels, 0);
        WAVEHDR& header = device.headers[i];
        header = {};
        header.lpData = reinterpret_cast<LPSTR>(device.blocks[i].data());
        header.dwBufferLength = static_cast<DWORD>(device.blocks[i].size() * sizeof(int16_t));
        waveOutPrepareHeader(device.handle, &header, sizeof(WAVEHDR));
    }

    // Cleared again so a Start after Stop runs the loop.
    device.stopping = false;
    try
    {
        device.thread = std::thread([&device] { device.Run(); });
    }
    catch (...)
    {
        // When the thread cannot be created, Stop closes the device and event opened above.
        Stop();
        return FMOD_ERR_OUTPUT_INIT;
    }
    return FMOD_OK;
}

void WaveOutOutput::Stop()
{
    Device& device = *m_device;
    // Set before waking the thread so it exits instead of refilling.
    device.stopping = true;
    if (device.blockDone)
        SetEvent(device.blockDone);
    if (device.thread.joinable())
        device.thread.join();
    if (device.handle)
    {
        waveOutReset(device.handle);   // hands every queued block back
        for (WAVEHDR& header : device.headers)
        {
            // Only prepared headers are unprepared.
            if (header.dwFlags & WHDR_PREPARED)
                waveOutUnprepareHeader(device.handle, &header, sizeof(WAVEHDR));
        }
        waveOutClose(device.handle);
        device.handle = nullptr;
    }
    if (device.blockDone)
    {
        CloseHandle(device.blockDone);
        device.blockDone = nullptr;
    }
    // Dropping the callback releases whatever it captured.
    device.render = nullptr;
}
}   // namespace FMOD
