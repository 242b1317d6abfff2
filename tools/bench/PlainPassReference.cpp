/*
 * Measures three baselines with its own shaders, two RGBA16F textures, a sampler, a 32-byte
 * dynamic constant buffer and an event query. The first is a chain of full-screen passes that
 * alternate between the two textures; the second is the same pass repeated into one target; the
 * third is many one-pixel draws, each after a fresh discard map of the constant buffer. Each timed
 * section starts only after WaitForGpu has drained earlier work. The pass timings stop after a
 * second wait, while the draw timing stops after a Flush. Every resource is a local ComPtr
 * released on return, and costs stays invalid unless every creation succeeded.
 */
#include "tools/bench/PlainPassReference.h"
#include "tools/bench/BenchShaders.h"

#include <windows.h>

#include <d3dcompiler.h>
#include <wrl/client.h>

#include <cstdio>
#include <cstring>

using Microsoft::WRL::ComPtr;

namespace
{
// These passes are drawn and waited for untimed, before the measured chain starts.
constexpr int kWarmUpPasses = 5;
constexpr int kMeasuredPasses = 100;
constexpr int kMeasuredDraws = 4000;

// A triangle that covers the viewport, from the vertex index alone.
const char kPlainVertexShader[] = R"(
float4 main(uint id : SV_VertexID) : SV_Position
{
    float2 uv = float2((id << 1) & 2, id & 2);
    return float4(uv * float2(2, -2) + float2(-1, 1), 0, 1);
})";

// The two float4 fill the 32-byte buffer, matching the eight floats mapTint writes. position.xy *
// inverseSize.xy maps pixel centres into 0..1 texture coordinates.
const char kPlainPixelShader[] = R"(
Texture2D source : register(t0);
SamplerState linearClamp : register(s0);
cbuffer Tint : register(b0) { float4 tint; float4 inverseSize; };
float4 main(float4 position : SV_Position) : SV_Target
{
    return source.Sample(linearClamp, position.xy * inverseSize.xy) * tint;
})";

// Flushes and spins until the GPU has done everything issued so far.
void WaitForGpu(ID3D11DeviceContext* context, ID3D11Query* event)
{
    // GetData with flags 0 also flushes the context, so the query is submitted. S_FALSE means not
    // done yet; any other result, success or failure, ends the loop.
    context->End(event);
    BOOL done = FALSE;
    while (context->GetData(event, &done, sizeof(done), 0) == S_FALSE)
        Sleep(0);
}

// The creation result is not checked here: a failure leaves the ComPtr null, the view loop below
// skips it, and the check at the end rejects the missing views.
ComPtr<ID3D11Texture2D> MakeTexture(ID3D11Device* device, int width, int height, UINT bind)
{
    D3D11_TEXTURE2D_DESC description{};
    description.Width = UINT(width);
    description.Height = UINT(height);
    description.MipLevels = 1;
    description.ArraySize = 1;
    description.Format = DXGI_FORMAT_R16G16B16A16_FLOAT;
    description.SampleDesc.Count = 1;
    description.Usage = D3D11_USAGE_DEFAULT;
    description.BindFlags = bind;
    ComPtr<ID3D11Texture2D> texture;
    device->CreateTexture2D(&description, nullptr, texture.GetAddressOf());
    return texture;
}
}   // namespace

PlainPassCosts MeasurePlainPassCosts(ID3D11Device* device, ID3D11DeviceContext* context, int width, int height)
{
    PlainPassCosts costs;
    ComPtr<ID3DBlob> vertexCode = CompileBenchShader(kPlainVertexShader, "vs_5_0", "plain.hlsl");
    ComPtr<ID3DBlob> pixelCode = CompileBenchShader(kPlainPixelShader, "ps_5_0", "plain.hlsl");
    if (!vertexCode || !pixelCode)
        return costs;

    ComPtr<ID3D11VertexShader> vertexShader;
    ComPtr<ID3D11PixelShader> pixelShader;
    device->CreateVertexShader(vertexCode->GetBufferPointer(), vertexCode->GetBufferSize(), nullptr,
                               vertexShader.GetAddressOf());
    device->CreatePixelShader(pixelCode->GetBufferPointer(), pixelCode->GetBufferSize(), nullptr,
                              pixelShader.GetAddressOf());
    // Two targets the chain alternates between: each pass samples the one the pass before it drew.
    const UINT bind = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET;
    ComPtr<ID3D11Texture2D> textures[2] = {MakeTexture(device, width, height, bind),
                                           MakeTexture(device, width, height, bind)};
    ComPtr<ID3D11ShaderResourceView> sourceViews[2];
    ComPtr<ID3D11RenderTargetView> targetViews[2];
    for (int i = 0; i < 2; ++i)
        if (textures[i])
        {
            device->CreateShaderResourceView(textures[i].Get(), nullptr, sourceViews[i].GetAddressOf());
            device->CreateRenderTargetView(textures[i].Get(), nullptr, targetViews[i].GetAddressOf());
        }

    D3D11_SAMPLER_DESC samplerDescription{};
    samplerDescription.Filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR;
    samplerDescription.AddressU = samplerDescription.AddressV = samplerDescription.AddressW =
        D3D11_TEXTURE_ADDRESS_CLAMP;
    samplerDescription.MaxLOD = D3D11_FLOAT32_MAX;
    ComPtr<ID3D11SamplerState> sampler;
    device->CreateSamplerState(&samplerDescription, sampler.GetAddressOf());

    D3D11_BUFFER_DESC bufferDescription{};
    // 32 bytes is two float4; a constant buffer's size has to be a multiple of 16.
    bufferDescription.ByteWidth = 32;
    bufferDescription.Usage = D3D11_USAGE_DYNAMIC;
    bufferDescription.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
    bufferDescription.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
    ComPtr<ID3D11Buffer> tint;
    device->CreateBuffer(&bufferDescription, nullptr, tint.GetAddressOf());

    D3D11_QUERY_DESC queryDescription{D3D11_QUERY_EVENT, 0};
    ComPtr<ID3D11Query> event;
    device->CreateQuery(&queryDescription, event.GetAddressOf());
    // Any missing object returns costs with valid still false.
    if (!vertexShader || !pixelShader || !sourceViews[0] || !sourceViews[1] || !targetViews[0] || !targetViews[1] ||
        !sampler || !tint || !event)
    {
        std::fprintf(stderr, "plain pass: the device refused a shader, texture or query\n");
        return costs;
    }

    // Drops whatever the caller left bound. No input layout or vertex buffer is needed, since the
    // vertex shader builds positions from SV_VertexID.
    context->ClearState();
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    context->VSSetShader(vertexShader.Get(), nullptr, 0);
    context->PSSetShader(pixelShader.Get(), nullptr, 0);
    context->PSSetSamplers(0, 1, sampler.GetAddressOf());
    context->PSSetConstantBuffers(0, 1, tint.GetAddressOf());
    // WRITE_DISCARD hands out a fresh region on each map, so the CPU need not wait for draws still
    // reading the last contents. If Map fails, the old contents stay and the draw still runs.
    auto mapTint = [&](float value)
    {
        D3D11_MAPPED_SUBRESOURCE mapped;
        if (SUCCEEDED(context->Map(tint.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped)))
        {
            // For example, with width 640 and height 480 the pixel centre (320.5, 240.5) samples
            // at about (0.5008, 0.5010).
            const float constants[8] = {value, value, value, 1.0f, 1.0f / float(width), 1.0f / float(height),
                                        0.0f,  0.0f};
            std::memcpy(mapped.pData, constants, sizeof(constants));
            context->Unmap(tint.Get(), 0);
        }
    };

    // Full-screen passes, chained: pass i draws into one target while sampling the other, which the
    // pass before it drew, so that every pass must be rasterised and none can be skipped as overdrawn.
    auto drawPass = [&](int i)
    {
        // The source is unbound first so the texture about to become the target is not still bound
        // as a shader resource. With i = 0 the pass draws into texture 0 and samples texture 1;
        // with i = 1 it is the other way round.
        ID3D11ShaderResourceView* none = nullptr;
        context->PSSetShaderResources(0, 1, &none);
        context->OMSetRenderTargets(1, targetViews[i & 1].GetAddressOf(), nullptr);
        context->PSSetShaderResources(0, 1, sourceViews[(i + 1) & 1].GetAddressOf());
        // Vertex ids 0, 1 and 2 give clip positions (-1,1), (3,1) and (-1,-3), one triangle that
        // contains the whole [-1,1] square.
        context->Draw(3, 0);
    };
    const D3D11_VIEWPORT full{0.0f, 0.0f, float(width), float(height), 0.0f, 1.0f};
    context->RSSetViewports(1, &full);
    // A tint of 1 makes each pass a plain copy of the one before.
    mapTint(1.0f);
    for (int i = 0; i < kWarmUpPasses; ++i)
        drawPass(i);
    WaitForGpu(context, event.Get());
    double start = NowMilliseconds();
    for (int i = 0; i < kMeasuredPasses; ++i)
        drawPass(i);
    WaitForGpu(context, event.Get());
    // For example, 100 passes finishing in 25 ms give 0.25 ms per pass.
    costs.fullScreenPassMilliseconds = (NowMilliseconds() - start) / kMeasuredPasses;

    // The same passes into one target from one source: a pass that wholly overwrites the one before
    // and reads nothing it drew lets the rasteriser drop the earlier one, so this is far cheaper
    // and no measure of a frame's chain.
    context->OMSetRenderTargets(1, targetViews[0].GetAddressOf(), nullptr);
    // Target 0 and source 1 stay fixed for all 100 draws, so no pass reads what another drew.
    context->PSSetShaderResources(0, 1, sourceViews[1].GetAddressOf());
    WaitForGpu(context, event.Get());
    start = NowMilliseconds();
    for (int i = 0; i < kMeasuredPasses; ++i)
        context->Draw(3, 0);
    WaitForGpu(context, event.Get());
    costs.overdrawnPassMilliseconds = (NowMilliseconds() - start) / kMeasuredPasses;

    // Small draws, one mapped constant buffer each: the per-draw cost of the API path itself.
    const D3D11_VIEWPORT pixel{0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f};
    // A one-pixel viewport keeps rasterisation negligible, so the figure is dominated by issuing
    // the map and the draw.
    context->RSSetViewports(1, &pixel);
    WaitForGpu(context, event.Get());
    start = NowMilliseconds();
    for (int i = 0; i < kMeasuredDraws; ++i)
    {
        // i & 255 cycles through 256 tint values, so consecutive maps write different data; i =
        // 300 gives 44/255.
        mapTint(float(i & 255) / 255.0f);
        context->Draw(3, 0);
    }
    context->Flush();
    // The clock is read before the wait below, so GPU completion of these draws is not in the
    // figure.
    costs.drawMicroseconds = (NowMilliseconds() - start) * 1000.0 / kMeasuredDraws;
    WaitForGpu(context, event.Get());
    // Leaves nothing bound rather than the caller's earlier state.
    context->ClearState();
    costs.valid = true;
    return costs;
}
