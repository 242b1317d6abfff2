#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

#include "graphics/D3DClass.h"
#include "tests/support/DeviceFixture.h"

namespace
{
// A frame the software rasteriser needs over a tenth of a second for on eight processors: a
// full-screen triangle drawn kSlowDraws times into a large target with 128-bit texels.
constexpr int kSlowDraws = 60;
constexpr UINT kSlowTargetSize = 2048;
const char* const kSlowShader = R"(
float4 vsMain(uint id : SV_VertexID) : SV_Position
{
    float2 uv = float2((id << 1) & 2, id & 2);
    return float4(uv * float2(2, -2) + float2(-1, 1), 0, 1);
}
float4 psMain(float4 position : SV_Position) : SV_Target
{
    return float4(position.xy * 0.001, 0, 1);
}
)";

bool Done(ID3D11DeviceContext* context, ID3D11Query* query)
{
    BOOL done = FALSE;
    return context->GetData(query, &done, sizeof(done), D3D11_ASYNC_GETDATA_DONOTFLUSH) == S_OK;
}

// Processor time of the calling thread, in milliseconds.
double ThreadMilliseconds()
{
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    auto milliseconds = [](const FILETIME& time)
    { return double((uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime) / 10000.0; };
    return milliseconds(kernel) + milliseconds(user);
}
}   // namespace

// Present lets the device fall at most one frame behind and waits for it asleep: the
// swap chain's own wait spins on a processor the rasteriser needs. Here the device is slow, so every
// Present waits; the program's thread must spend that time without the processor, and when Present
// returns the frame before it has finished.
TEST(FramePacer, PresentWaitsForThePreviousFrameWithoutSpinning)
{
    TestDevice test(64, 64);
    ASSERT_TRUE(test.Ready());
    D3DClass& device = test.Device();
    ID3D11Device* d3d = device.GetDevice();
    ID3D11DeviceContext* context = device.GetDeviceContext();

    ID3DBlob* vs = CompileTestShader(kSlowShader, "vsMain", "vs_5_0");
    ID3DBlob* ps = CompileTestShader(kSlowShader, "psMain", "ps_5_0");
    ASSERT_TRUE(vs && ps);
    ID3D11VertexShader* vertexShader = nullptr;
    ID3D11PixelShader* pixelShader = nullptr;
    ASSERT_HRESULT_SUCCEEDED(
        d3d->CreateVertexShader(vs->GetBufferPointer(), vs->GetBufferSize(), nullptr, &vertexShader));
    ASSERT_HRESULT_SUCCEEDED(
        d3d->CreatePixelShader(ps->GetBufferPointer(), ps->GetBufferSize(), nullptr, &pixelShader));
    D3D11_QUERY_DESC description{D3D11_QUERY_EVENT, 0};
    ID3D11Query* frameDrawn = nullptr;
    ASSERT_HRESULT_SUCCEEDED(d3d->CreateQuery(&description, &frameDrawn));

    Texture slowTarget =
        MakeTexture(device, kSlowTargetSize, kSlowTargetSize, DXGI_FORMAT_R32G32B32A32_FLOAT, D3D11_BIND_RENDER_TARGET);
    ASSERT_TRUE(slowTarget.GetRenderTargetView() && *slowTarget.GetRenderTargetView());
    const D3D11_VIEWPORT viewport{0.0f, 0.0f, float(kSlowTargetSize), float(kSlowTargetSize), 0.0f, 1.0f};
    auto drawSlowFrame = [&]()
    {
        ID3D11RenderTargetView* target = *slowTarget.GetRenderTargetView();
        context->OMSetRenderTargets(1, &target, nullptr);
        context->RSSetViewports(1, &viewport);
        context->IASetInputLayout(nullptr);
        context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        context->VSSetShader(vertexShader, nullptr, 0);
        context->PSSetShader(pixelShader, nullptr, 0);
        for (int i = 0; i < kSlowDraws; ++i)
            context->Draw(3, 0);
    };

    drawSlowFrame();
    context->End(frameDrawn);
    device.Present();
    // The first Present has no frame before it to wait for: its frame finishes after it returns,
    // a whole slow frame later on this machine at its present load.
    const DWORD firstReturned = GetTickCount();
    while (!Done(context, frameDrawn) && GetTickCount() - firstReturned < 300000)
        Sleep(1);
    ASSERT_TRUE(Done(context, frameDrawn)) << "the first frame never finished";
    const DWORD slowFrameMilliseconds = GetTickCount() - firstReturned;
    // After a pacing Present the frame before it has finished; the device reports a finished query
    // a moment after it gets there: a grace well short of a slow frame.
    const DWORD graceMilliseconds = std::max<DWORD>(20, slowFrameMilliseconds / 3);
    drawSlowFrame();
    context->End(frameDrawn);
    device.Present();
    double waitMilliseconds = 0.0;
    double busyMilliseconds = 0.0;
    for (int frame = 0; frame < 3; ++frame)
    {
        drawSlowFrame();
        const DWORD start = GetTickCount();
        const double busyBefore = ThreadMilliseconds();
        device.Present();
        waitMilliseconds += double(GetTickCount() - start);
        busyMilliseconds += ThreadMilliseconds() - busyBefore;
        const DWORD reported = GetTickCount();
        while (!Done(context, frameDrawn) && GetTickCount() - reported < graceMilliseconds)
            Sleep(1);
        EXPECT_TRUE(Done(context, frameDrawn)) << "the frame before frame " << frame;
        context->End(frameDrawn);
    }
    // The premise: Present had to wait for the device.
    ASSERT_GE(waitMilliseconds, 100.0);
    EXPECT_LT(busyMilliseconds, 0.25 * waitMilliseconds) << "Present waited " << waitMilliseconds << " ms";
    frameDrawn->Release();
    pixelShader->Release();
    vertexShader->Release();
    ps->Release();
    vs->Release();
}
