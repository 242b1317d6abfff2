/*
 * Measures how long the GPU takes to finish a frame of `draws` cube draws under seven ways of
 * giving each draw its own constants, on six render targets. The targets differ in size, colour
 * output, depth, and whether the pixel stage reads or only binds the constants.
 * RunConstantUploadBench first compiles the shaders and builds the cube, the per-object constants
 * and the buffers every strategy needs. For each target and strategy it runs warm-up and measured
 * frames. Each frame resets state, clears, waits for the GPU to go idle, times the strategy's
 * draws until an event query signals, and prints the median. On colour targets it reads sampled
 * pixels back to check that each draw got its own constants.
 */
#include "tools/bench/ConstantUploadBench.h"
#include "tools/bench/BenchShaders.h"

#include <windows.h>

#include <d3dcompiler.h>
#include <wrl/client.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

using Microsoft::WRL::ComPtr;

namespace
{
// Warm-up frames run the same work but their times are dropped.
constexpr int kWarmUpFrames = 3;
// Nine measured times, so after sorting the median is the fifth, times[4].
constexpr int kMeasuredFrames = 9;
// A draw's window in a shared constant buffer: 256 bytes, 16 constants of 16 bytes.
constexpr UINT kWindowBytes = 256;
// Direct3D 11.1 constant-buffer offsets and counts are in 16-byte constants and must be multiples
// of 16, so windows sit 256 bytes apart and each binds 16 constants.
constexpr UINT kWindowConstants = kWindowBytes / 16;
// The ring of the ring strategy wraps several times a frame at a thousand draws.
constexpr UINT kRingBytes = 64 * 1024;

// The engine's per-object layout: world, inverse world and colour, 144 bytes.
struct ObjectConstants
{
    // 16 + 16 + 4 floats make the 144 bytes the shaders' cbuffer expects.
    float world[16];
    float inverseWorld[16];
    float color[4];
};

// Row-major with a row vector on the left, so the translation is read from world[12..14], as
// MakeObject stores it; inverseWorld is declared only to keep the 144-byte layout.
const char kVertexShader[] = R"(
cbuffer Object : register(b1) { row_major float4x4 world; row_major float4x4 inverseWorld; float4 color; };
struct Out { float4 position : SV_Position; float4 color : COLOR; };
Out main(float3 position : POSITION)
{
    Out result;
    result.position = mul(float4(position, 1), world);
    result.color = color;
    return result;
})";

// RGB comes from the constants, so this shader needs b1 bound to the pixel stage; alpha comes from
// the vertex stage.
const char kPixelShader[] = R"(
cbuffer Object : register(b1) { row_major float4x4 world; row_major float4x4 inverseWorld; float4 color; };
float4 main(float4 position : SV_Position, float4 vertexColor : COLOR) : SV_Target
{
    return float4(color.rgb, vertexColor.a);
})";

// The same colour from the vertex stage: a pixel shader without constants.
const char kVertexColourPixelShader[] = R"(
float4 main(float4 position : SV_Position, float4 vertexColor : COLOR) : SV_Target
{
    return vertexColor;
})";

// Each value selects one case of the timed switch in RunConstantUploadBench.
enum class Strategy
{
    None,              // constants written once a frame: the draws alone
    Discard,           // one buffer, discard-mapped before every draw
    Ring,              // one large buffer, no-overwrite-mapped per draw, each draw binding its window
    RingOneMap,        // the same windows, all written by one discard map before the draws
    Update,            // one default-usage buffer, UpdateSubresource before every draw
    PerObject,         // a default-usage buffer per object, written once at set-up: binds only
    PerObjectDiscard,  // a dynamic buffer per object, each discard-mapped once a frame before the draws
};

// needsOffsets marks rows that bind windows with VSSetConstantBuffers1; they are skipped when the
// device lacks offset support.
struct StrategyRow
{
    Strategy strategy;
    const char* name;
    bool needsOffsets;
};

const StrategyRow kStrategies[] = {
    {Strategy::None, "none (no per-draw write)", false},
    {Strategy::Discard, "one buffer, map discard", false},
    {Strategy::Ring, "ring, map no-overwrite", true},
    {Strategy::RingOneMap, "ring, one map a frame", true},
    {Strategy::Update, "UpdateSubresource", false},
    {Strategy::PerObject, "buffer per object, static", false},
    {Strategy::PerObjectDiscard, "buffer per object, discard", false},
};

// Dynamic buffers get CPU write access, as Map needs. The HRESULT is ignored, so callers test the
// returned pointer.
ComPtr<ID3D11Buffer> MakeBuffer(ID3D11Device* device, UINT bytes, D3D11_USAGE usage, UINT bind,
                                const void* initial = nullptr)
{
    D3D11_BUFFER_DESC description{};
    description.ByteWidth = bytes;
    description.Usage = usage;
    description.BindFlags = bind;
    description.CPUAccessFlags = usage == D3D11_USAGE_DYNAMIC ? D3D11_CPU_ACCESS_WRITE : 0;
    // Pitches only matter for textures; with no initial data, null is passed instead of this
    // struct.
    D3D11_SUBRESOURCE_DATA data{initial, 0, 0};
    ComPtr<ID3D11Buffer> buffer;
    device->CreateBuffer(&description, initial ? &data : nullptr, buffer.GetAddressOf());
    return buffer;
}

// Object i: a small cube in a grid over the target, placed straight in clip space, its own colour.
ObjectConstants MakeObject(int index, int count)
{
    // Columns are chosen so the grid roughly matches a 16:9 frame. For 1000 objects, sqrt(1777.8)
    // is 42.16, which gives 43 columns and (1000 + 42) / 43 = 24 rows.
    const int columns = std::max(1, int(std::ceil(std::sqrt(double(count) * 16.0 / 9.0))));
    const int rows = (count + columns - 1) / columns;
    // Cell centres spread over [-0.95, 0.95] in clip space, with rows running downwards from the
    // top.
    const float x = -0.95f + 1.9f * (float(index % columns) + 0.5f) / float(columns);
    const float y = 0.95f - 1.9f * (float(index / columns) + 0.5f) / float(std::max(rows, 1));
    // The cube's corners are at ±1, so size is its half-extent. It spans 1.2 / columns of each 1.9
    // / columns cell.
    const float size = 0.6f / float(columns);
    ObjectConstants object{};
    // Depth is scaled by 0.1 about 0.5, so the cube lies in [0.4, 0.6] and no part is clipped.
    const float world[16] = {size, 0, 0, 0, 0, size, 0, 0, 0, 0, 0.1f, 0, x, y, 0.5f, 1};
    std::memcpy(object.world, world, sizeof(world));
    object.inverseWorld[0] = object.inverseWorld[5] = object.inverseWorld[10] = object.inverseWorld[15] = 1.0f;
    // Each colour channel is one base-7 digit of the index, so colours repeat every 343 objects.
    // Index 100 gives digits 2, 0, 2, that is (2/6, 0, 2/6).
    object.color[0] = float(index % 7) / 6.0f;
    object.color[1] = float((index / 7) % 7) / 6.0f;
    object.color[2] = float((index / 49) % 7) / 6.0f;
    object.color[3] = 1.0f;
    return object;
}

// Whether an object's square is wide enough in a target of the given width to be sure to cover the
// pixel its centre lands in: a smaller one may cover no pixel centre at all.
bool ObjectCoversItsPixel(const ObjectConstants& object, int width)
{
    // world[0] times width / 2 is the half-width in pixels. At 1000 draws with 43 columns this is
    // 0.01395 × 640 = 8.9 on a 1280-wide target, but 0.89 on a 64-wide one, so that target is not
    // checked.
    return object.world[0] * 0.5f * float(width) >= 2.0f;
}

// Where object i's centre lands in a width x height target.
void ObjectPixel(const ObjectConstants& object, int width, int height, int& px, int& py)
{
    // Clip x in [-1, 1] maps to [0, width]; y is flipped because rows count down from the top.
    px = int((object.world[12] + 1.0f) * 0.5f * float(width));
    py = int((1.0f - object.world[13]) * 0.5f * float(height));
}

struct Target
{
    const char* name;
    int width;
    int height;
    bool colour;
    bool pixelConstants;   // whether the pixel shader reads the object's constants too
    bool pixelBinds;       // whether the object's buffer is bound to the pixel stage
    bool depth;            // whether a depth buffer is bound
    ComPtr<ID3D11Texture2D> colourTexture;
    ComPtr<ID3D11RenderTargetView> colourView;
    ComPtr<ID3D11DepthStencilView> depthView;
};

// A depth texture and view are always made, even for targets that bind no depth, because each
// frame clears the depth view. Colour resources are made only for colour targets.
bool MakeTarget(ID3D11Device* device, Target& target)
{
    D3D11_TEXTURE2D_DESC description{};
    description.Width = UINT(target.width);
    description.Height = UINT(target.height);
    description.MipLevels = 1;
    description.ArraySize = 1;
    description.SampleDesc.Count = 1;
    description.Usage = D3D11_USAGE_DEFAULT;
    description.Format = DXGI_FORMAT_D32_FLOAT;
    description.BindFlags = D3D11_BIND_DEPTH_STENCIL;
    ComPtr<ID3D11Texture2D> depth;
    if (FAILED(device->CreateTexture2D(&description, nullptr, depth.GetAddressOf())) ||
        FAILED(device->CreateDepthStencilView(depth.Get(), nullptr, target.depthView.GetAddressOf())))
        return false;
    if (!target.colour)
        return true;
    // The depth description is reused, so the colour texture has the same size with only format
    // and binding changed.
    description.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    description.BindFlags = D3D11_BIND_RENDER_TARGET;
    return SUCCEEDED(device->CreateTexture2D(&description, nullptr, target.colourTexture.GetAddressOf())) &&
           SUCCEEDED(device->CreateRenderTargetView(target.colourTexture.Get(), nullptr, target.colourView.GetAddressOf()));
}

// Whether the first, middle and last objects show their own colour in the colour target.
bool ObjectsKeepTheirColours(ID3D11Device* device, ID3D11DeviceContext* context, const Target& target,
                             const std::vector<ObjectConstants>& objects)
{
    // The colour texture cannot be read by the CPU, so it is copied to a staging twin; the read
    // map waits for that copy.
    D3D11_TEXTURE2D_DESC description{};
    target.colourTexture->GetDesc(&description);
    description.Usage = D3D11_USAGE_STAGING;
    description.BindFlags = 0;
    description.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    ComPtr<ID3D11Texture2D> staging;
    if (FAILED(device->CreateTexture2D(&description, nullptr, staging.GetAddressOf())))
        return false;
    context->CopyResource(staging.Get(), target.colourTexture.Get());
    D3D11_MAPPED_SUBRESOURCE mapped;
    if (FAILED(context->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped)))
        return false;
    bool same = true;
    const size_t count = objects.size();
    // Samples the first two, the middle and the last two objects.
    for (size_t index : {size_t(0), size_t(1), count / 2, count - 2, count - 1})
    {
        int px = 0, py = 0;
        ObjectPixel(objects[index], target.width, target.height, px, py);
        // R8G8B8A8 is 4 bytes a pixel; rows are stepped by RowPitch, which may exceed width × 4.
        const auto* pixel = static_cast<const unsigned char*>(mapped.pData) + size_t(py) * mapped.RowPitch + size_t(px) * 4;
        // Allows one step of 255 for rounding between the float colour and the stored byte.
        for (int channel = 0; channel < 3; ++channel)
            same = same && std::abs(int(pixel[channel]) - int(std::lround(objects[index].color[channel] * 255.0f))) <= 1;
    }
    context->Unmap(staging.Get(), 0);
    return same;
}
}   // namespace

void RunConstantUploadBench(ID3D11Device1* device, ID3D11DeviceContext1* context, int draws)
{
    ComPtr<ID3DBlob> vertexCode = CompileBenchShader(kVertexShader, "vs_5_0", "constants.hlsl");
    ComPtr<ID3DBlob> pixelCode = CompileBenchShader(kPixelShader, "ps_5_0", "constants.hlsl");
    if (!vertexCode || !pixelCode)
        return;
    ComPtr<ID3D11VertexShader> vertexShader;
    ComPtr<ID3D11PixelShader> pixelShader, vertexColourPixelShader;
    ComPtr<ID3D11InputLayout> layout;
    // A failed compile leaves this shader null, and the check below stops the bench.
    if (ComPtr<ID3DBlob> code = CompileBenchShader(kVertexColourPixelShader, "ps_5_0", "constants.hlsl"))
        device->CreatePixelShader(code->GetBufferPointer(), code->GetBufferSize(), nullptr,
                                  vertexColourPixelShader.GetAddressOf());
    // One float3 position at offset 0, matching the 12-byte stride bound each frame.
    const D3D11_INPUT_ELEMENT_DESC element{"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0};
    device->CreateVertexShader(vertexCode->GetBufferPointer(), vertexCode->GetBufferSize(), nullptr, vertexShader.GetAddressOf());
    device->CreatePixelShader(pixelCode->GetBufferPointer(), pixelCode->GetBufferSize(), nullptr, pixelShader.GetAddressOf());
    device->CreateInputLayout(&element, 1, vertexCode->GetBufferPointer(), vertexCode->GetBufferSize(), layout.GetAddressOf());

    // Eight corners of the ±1 cube and 36 indices for its 12 triangles.
    const float corners[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                 {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    const UINT16 indices[36] = {0, 1, 2, 0, 2, 3, 4, 6, 5, 4, 7, 6, 0, 4, 5, 0, 5, 1,
                                3, 2, 6, 3, 6, 7, 0, 3, 7, 0, 7, 4, 1, 5, 6, 1, 6, 2};
    ComPtr<ID3D11Buffer> vertices = MakeBuffer(device, sizeof(corners), D3D11_USAGE_IMMUTABLE, D3D11_BIND_VERTEX_BUFFER, corners);
    ComPtr<ID3D11Buffer> indexBuffer = MakeBuffer(device, sizeof(indices), D3D11_USAGE_IMMUTABLE, D3D11_BIND_INDEX_BUFFER, indices);

    D3D11_RASTERIZER_DESC rasterizerDescription{};
    rasterizerDescription.FillMode = D3D11_FILL_SOLID;
    // Culling is off so every face draws regardless of winding.
    rasterizerDescription.CullMode = D3D11_CULL_NONE;
    rasterizerDescription.DepthClipEnable = TRUE;
    ComPtr<ID3D11RasterizerState> rasterizer;
    device->CreateRasterizerState(&rasterizerDescription, rasterizer.GetAddressOf());

    // An event query serves as a fence: GetData returns S_FALSE until the GPU has passed the
    // matching End.
    D3D11_QUERY_DESC queryDescription{D3D11_QUERY_EVENT, 0};
    ComPtr<ID3D11Query> event;
    device->CreateQuery(&queryDescription, event.GetAddressOf());

    std::vector<ObjectConstants> objects;
    for (int i = 0; i < draws; ++i)
        objects.push_back(MakeObject(i, draws));
    // shared serves None and Discard, sharedDefault serves Update, ring serves Ring, and
    // wholeFrame serves RingOneMap. At 1000 draws, wholeFrame holds 256000 bytes.
    ComPtr<ID3D11Buffer> shared = MakeBuffer(device, kWindowBytes, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER);
    ComPtr<ID3D11Buffer> sharedDefault = MakeBuffer(device, kWindowBytes, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER);
    ComPtr<ID3D11Buffer> ring = MakeBuffer(device, kRingBytes, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER);
    ComPtr<ID3D11Buffer> wholeFrame =
        MakeBuffer(device, UINT(draws) * kWindowBytes, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER);
    std::vector<ComPtr<ID3D11Buffer>> staticBuffers, dynamicBuffers;
    for (const ObjectConstants& object : objects)
    {
        // The buffer is 256 bytes and its initial data is read for the full width, so two copies
        // supply 288 source bytes.
        ObjectConstants padded[2] = {object, object};   // 288 bytes: a multiple of 16 past the 144
        staticBuffers.push_back(MakeBuffer(device, 256, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, padded));
        dynamicBuffers.push_back(MakeBuffer(device, 256, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER));
    }
    // Shaders, layout, geometry, the shared buffers and the last per-object pair are checked; a
    // null among them ends the bench.
    if (!vertexShader || !pixelShader || !vertexColourPixelShader || !layout || !vertices || !indexBuffer || !rasterizer || !event || !shared ||
        !sharedDefault || !ring || !wholeFrame || !staticBuffers.back() || !dynamicBuffers.back())
    {
        std::fprintf(stderr, "constant upload bench: the device refused a shader, buffer or query\n");
        return;
    }

    D3D11_FEATURE_DATA_D3D11_OPTIONS options{};
    device->CheckFeatureSupport(D3D11_FEATURE_D3D11_OPTIONS, &options, sizeof(options));
    // Ring strategies need both offset binding and no-overwrite maps of dynamic constant buffers.
    const bool offsets = options.ConstantBufferOffsetting && options.MapNoOverwriteOnDynamicConstantBuffer;

    // Fields in order are name, width, height, colour, pixelConstants, pixelBinds and depth. The
    // depth-only target has no pixel shader; the colour variants separate reading constants in the
    // pixel stage, only binding them, and drawing without depth.
    Target targets[] = {{"depth 2048x2048", 2048, 2048, false, false, false, true, {}, {}, {}},
                        {"colour 1280x720", 1280, 720, true, true, true, true, {}, {}, {}},
                        {"colour, ps no cb", 1280, 720, true, false, false, true, {}, {}, {}},
                        {"colour, ps cb unread", 1280, 720, true, false, true, true, {}, {}, {}},
                        {"colour, no depth", 1280, 720, true, true, true, false, {}, {}, {}},
                        {"colour 64x64", 64, 64, true, true, true, true, {}, {}, {}}};

    // Maps the whole buffer with the given map type and copies 144 bytes at the byte offset. A
    // failed map writes nothing.
    auto write = [&](ID3D11Buffer* buffer, D3D11_MAP type, UINT offset, const ObjectConstants& object)
    {
        D3D11_MAPPED_SUBRESOURCE mapped;
        if (SUCCEEDED(context->Map(buffer, 0, type, 0, &mapped)))
        {
            std::memcpy(static_cast<char*>(mapped.pData) + offset, &object, sizeof(object));
            context->Unmap(buffer, 0);
        }
    };
    // Shared with both bind lambdas and set per target; when false, only the vertex stage gets b1.
    bool pixelBinds = true;
    auto bindWhole = [&](ID3D11Buffer* buffer)
    {
        context->VSSetConstantBuffers(1, 1, &buffer);
        if (pixelBinds)
            context->PSSetConstantBuffers(1, 1, &buffer);
    };
    auto bindWindow = [&](ID3D11Buffer* buffer, UINT byteOffset)
    {
        // The byte offset becomes a first constant, so offset 512 binds constants 32 to 47.
        const UINT first = byteOffset / 16;
        const UINT count = kWindowConstants;
        context->VSSetConstantBuffers1(1, 1, &buffer, &first, &count);
        if (pixelBinds)
            context->PSSetConstantBuffers1(1, 1, &buffer, &first, &count);
    };

    std::printf("\nper-draw constants: %d cubes a frame, milliseconds until the GPU has finished the frame "
                "(median of %d), constant-buffer offsets %s\n",
                draws, kMeasuredFrames, offsets ? "supported" : "NOT supported");
    std::printf("%-18s %-28s %12s %12s %8s\n", "target", "strategy", "ms/frame", "us/draw", "image");
    for (Target& target : targets)
    {
        if (!MakeTarget(device, target))
        {
            std::fprintf(stderr, "constant upload bench: no %s target\n", target.name);
            continue;
        }
        pixelBinds = target.pixelBinds;
        for (const StrategyRow& row : kStrategies)
        {
            if (row.needsOffsets && !offsets)
                continue;
            std::vector<double> times;
            for (int frame = 0; frame < kWarmUpFrames + kMeasuredFrames; ++frame)
            {
                // Each frame starts from a cleared context, so no binding carries over between
                // strategies or targets.
                context->ClearState();
                context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
                context->IASetInputLayout(layout.Get());
                const UINT stride = sizeof(float) * 3, zero = 0;
                context->IASetVertexBuffers(0, 1, vertices.GetAddressOf(), &stride, &zero);
                context->IASetIndexBuffer(indexBuffer.Get(), DXGI_FORMAT_R16_UINT, 0);
                context->VSSetShader(vertexShader.Get(), nullptr, 0);
                // Depth-only targets draw with no pixel shader; otherwise pixelConstants picks the
                // shader that reads b1.
                context->PSSetShader(!target.colour ? nullptr
                                     : target.pixelConstants ? pixelShader.Get()
                                                             : vertexColourPixelShader.Get(),
                                     nullptr, 0);
                context->RSSetState(rasterizer.Get());
                const D3D11_VIEWPORT viewport{0.0f, 0.0f, float(target.width), float(target.height), 0.0f, 1.0f};
                context->RSSetViewports(1, &viewport);
                // A target without depth still has a depth view, which is cleared below but not
                // bound.
                context->OMSetRenderTargets(target.colour ? 1 : 0, target.colourView.GetAddressOf(),
                                            target.depth ? target.depthView.Get() : nullptr);
                const float black[4] = {0, 0, 0, 1};
                if (target.colour)
                    context->ClearRenderTargetView(target.colourView.Get(), black);
                context->ClearDepthStencilView(target.depthView.Get(), D3D11_CLEAR_DEPTH, 1.0f, 0);
                // Waits for the clears and earlier work to finish, so the timed span holds only
                // this strategy's draws.
                context->End(event.Get());
                BOOL done = FALSE;
                while (context->GetData(event.Get(), &done, sizeof(done), 0) == S_FALSE)
                    Sleep(0);

                // The span covers CPU submission and GPU execution, up to the second fence.
                const double start = NowMilliseconds();
                switch (row.strategy)
                {
                case Strategy::None:
                    // Every cube draws with object 0's constants; this is why the image check
                    // skips None.
                    write(shared.Get(), D3D11_MAP_WRITE_DISCARD, 0, objects[0]);
                    bindWhole(shared.Get());
                    for (int i = 0; i < draws; ++i)
                        context->DrawIndexed(36, 0, 0);
                    break;
                case Strategy::Discard:
                    // Bound once: each discard map gives the buffer fresh memory, so every draw
                    // keeps the constants written just before it.
                    bindWhole(shared.Get());
                    for (int i = 0; i < draws; ++i)
                    {
                        write(shared.Get(), D3D11_MAP_WRITE_DISCARD, 0, objects[i]);
                        context->DrawIndexed(36, 0, 0);
                    }
                    break;
                case Strategy::Ring:
                {
                    // Starting at the end forces a discard on the first draw. With 256 windows in
                    // the ring, 1000 draws discard at draws 0, 256, 512 and 768.
                    UINT offset = kRingBytes;   // the first write of a frame discards
                    for (int i = 0; i < draws; ++i)
                    {
                        const bool wrap = offset + kWindowBytes > kRingBytes;
                        if (wrap)
                            offset = 0;
                        // No-overwrite promises not to touch windows that earlier draws still use,
                        // so only a wrap needs a discard.
                        write(ring.Get(), wrap ? D3D11_MAP_WRITE_DISCARD : D3D11_MAP_WRITE_NO_OVERWRITE, offset, objects[i]);
                        bindWindow(ring.Get(), offset);
                        context->DrawIndexed(36, 0, 0);
                        offset += kWindowBytes;
                    }
                    break;
                }
                case Strategy::RingOneMap:
                {
                    D3D11_MAPPED_SUBRESOURCE mapped;
                    // One discard map fills window i at i × 256 bytes; only 144 of each 256 bytes
                    // are written.
                    if (SUCCEEDED(context->Map(wholeFrame.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped)))
                    {
                        for (int i = 0; i < draws; ++i)
                            std::memcpy(static_cast<char*>(mapped.pData) + size_t(i) * kWindowBytes, &objects[i],
                                        sizeof(ObjectConstants));
                        context->Unmap(wholeFrame.Get(), 0);
                    }
                    for (int i = 0; i < draws; ++i)
                    {
                        bindWindow(wholeFrame.Get(), UINT(i) * kWindowBytes);
                        context->DrawIndexed(36, 0, 0);
                    }
                    break;
                }
                case Strategy::Update:
                    bindWhole(sharedDefault.Get());
                    for (int i = 0; i < draws; ++i)
                    {
                        ObjectConstants padded[2] = {objects[i], objects[i]};
                        // With no box, the whole 256-byte buffer is copied, so the source is the
                        // 288-byte pair.
                        context->UpdateSubresource(sharedDefault.Get(), 0, nullptr, padded, 0, 0);
                        context->DrawIndexed(36, 0, 0);
                    }
                    break;
                case Strategy::PerObject:
                    for (int i = 0; i < draws; ++i)
                    {
                        // Constants were written at set-up, so only a bind happens per draw.
                        bindWhole(staticBuffers[size_t(i)].Get());
                        context->DrawIndexed(36, 0, 0);
                    }
                    break;
                case Strategy::PerObjectDiscard:
                    // All buffers are written first, then drawn, so maps and binds do not
                    // interleave.
                    for (int i = 0; i < draws; ++i)
                        write(dynamicBuffers[size_t(i)].Get(), D3D11_MAP_WRITE_DISCARD, 0, objects[i]);
                    for (int i = 0; i < draws; ++i)
                    {
                        bindWhole(dynamicBuffers[size_t(i)].Get());
                        context->DrawIndexed(36, 0, 0);
                    }
                    break;
                }
                // The second fence ends the span once the GPU has finished the frame's draws.
                context->End(event.Get());
                while (context->GetData(event.Get(), &done, sizeof(done), 0) == S_FALSE)
                    Sleep(0);
                if (frame >= kWarmUpFrames)
                    times.push_back(NowMilliseconds() - start);
            }
            std::sort(times.begin(), times.end());
            // The sorted middle time; for nine frames this is times[4].
            const double median = times[times.size() / 2];
            const char* image = "-";
            // The check reads back the last measured frame. All objects share one size, so
            // objects[0] decides coverage.
            if (target.colour && row.strategy != Strategy::None && ObjectCoversItsPixel(objects[0], target.width))
                image = ObjectsKeepTheirColours(device, context, target, objects) ? "ok" : "WRONG";
            // Microseconds per draw are ms × 1000 / draws, so 5 ms at 1000 draws gives 5 µs.
            std::printf("%-18s %-28s %12.2f %12.2f %8s\n", target.name, row.name, median, median * 1000.0 / draws, image);
            std::fflush(stdout);
        }
    }
    // Leaves the context with nothing bound from this bench.
    context->ClearState();
}
