// Draws N rotated cubes through "DefaultRenderPass" (N = 100 ... 10000) and prints the CPU time per
// frame and per draw, measured around the pass's draw and the device flush. The same cubes are then
// drawn by a plain Direct3D 11 loop (the pass's shaders and states bound once, one mapped constant
// buffer and one indexed draw per cube) as the reference the engine's draw path is compared with.
// A second table compares ways of uploading per-draw constants by the time until the GPU has finished
// a frame of small draws (tools/bench/ConstantUploadBench.h); "--constants-only [draws]" prints only
// that table (1000 draws by default).
// Run from the game folder: cd out/game && ../../scripts/wine-run ../build/bench_renderpass.exe

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/Application.h"
#include "core/Configuration.h"
#include "graphics/BufferContainerManager.h"
#include "graphics/CubeGeometry.h"
#include "graphics/D3DClass.h"
#include "graphics/MaterialManager.h"
#include "graphics/RenderPass.h"
#include "graphics/RenderPassManager.h"
#include "scene/Renderable.h"
#include "shaders/GOObjectBuffer.hlsli"
#include "tools/bench/ConstantUploadBench.h"

using namespace DirectX;

namespace
{
constexpr int kWarmUpFrames = 10;
constexpr int kMeasuredFrames = 60;

double Seconds()
{
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return double(now.QuadPart) / double(frequency.QuadPart);
}

HWND MakeWindow(int width, int height)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"BenchRenderPass";
    RegisterClassW(&windowClass);
    return CreateWindowW(L"BenchRenderPass", L"bench", WS_OVERLAPPEDWINDOW, 0, 0, width, height, nullptr, nullptr,
                         windowClass.hInstance, nullptr);
}
} // namespace

int main(int argc, char** argv)
{
    bool constantsOnly = false;
    int constantDraws = 1000;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--constants-only") == 0)
            constantsOnly = true;
        else if (std::atoi(argv[i]) > 0)
            constantDraws = std::atoi(argv[i]);
    }
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    Configuration::Load();
    D3DClass* device = Application::GetD3DClass();
    device->Init(MakeWindow(640, 480), 640, 480, false);
    if (!device->GetDevice())
    {
        std::printf("bench_renderpass: no device\n");
        return 1;
    }
    RenderPassManager manager(device);
    RenderPass* pass = manager.GetDefaultRenderPass();
    if (!pass || !pass->AreShadersCreated())
    {
        std::printf("bench_renderpass: the default pass has no shaders (run from the game folder)\n");
        return 1;
    }

    const XMFLOAT3 eye(0.0f, 40.0f, -160.0f);
    const XMMATRIX view = XMMatrixLookAtLH(XMLoadFloat3(&eye), XMVectorZero(), XMVectorSet(0, 1, 0, 0));
    const XMMATRIX viewProjection = XMMatrixMultiply(view, XMMatrixPerspectiveFovLH(XM_PIDIV4, 640.0f / 480.0f, 0.1f, 1000.0f));
    ID3D11Buffer** matrices = device->FindConstantBuffer(L"GOMatrixBuffer");
    if (auto* data = static_cast<MatrixBuffer*>(device->MapConstantBuffer(matrices, D3D11_MAP_WRITE_DISCARD)))
    {
        *data = MatrixBuffer{};
        XMStoreFloat4x4(&data->ViewProjection, XMMatrixTranspose(viewProjection));
        data->CameraPosition = eye;
        device->UnmapConstantBuffer(matrices);
    }

    Material* material = MaterialManager::Instance()->Get(L"BenchCube");
    material->SetColor(XMFLOAT4(0.8f, 0.3f, 0.2f, 1.0f));
    BufferContainer* buffers = BufferContainerManager::Instance()->Get(L"GOBuf");
    CubeGeometry* cube = new CubeGeometry();

    ID3D11Buffer** objectBuffer = device->FindConstantBuffer(L"GOObjectBuffer");
    ID3D11DeviceContext1* context = device->GetDeviceContext();
    // The reference maps a dynamic buffer of its own in the object buffer's register.
    D3D11_BUFFER_DESC plainDescription{};
    plainDescription.ByteWidth = sizeof(ObjectConstantsBuffer);
    plainDescription.Usage = D3D11_USAGE_DYNAMIC;
    plainDescription.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
    plainDescription.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
    ID3D11Buffer* plainObjectBuffer = nullptr;
    if (FAILED(device->GetDevice()->CreateBuffer(&plainDescription, nullptr, &plainObjectBuffer)))
    {
        std::printf("bench_renderpass: no constant buffer for the plain loop\n");
        return 1;
    }

    if (constantsOnly)
    {
        RunConstantUploadBench(device->GetDevice(), device->GetDeviceContext(), constantDraws);
        plainObjectBuffer->Release();
        return 0;
    }

    std::printf("%8s %14s %14s %16s %16s %8s\n", "cubes", "ms per frame", "us per draw", "plain ms/frame",
                "plain us/draw", "ratio");
    for (int count : {100, 1000, 2000, 5000, 10000})
    {
        std::vector<std::unique_ptr<Renderable>> cubes;
        for (int i = 0; i < count; ++i)
        {
            auto renderable = std::make_unique<Renderable>(material, cube, buffers, std::vector<std::wstring>{L"DefaultRenderPass"});
            renderable->SetPosition(float(i % 100) * 3.0f - 150.0f, float((i / 100) % 10) * 3.0f, float(i / 1000) * 3.0f);
            renderable->SetRotation(XMQuaternionRotationRollPitchYaw(0.1f * float(i), 0.2f * float(i), 0.0f));
            cubes.push_back(std::move(renderable));
        }

        double total = 0.0;
        for (int frame = 0; frame < kWarmUpFrames + kMeasuredFrames; ++frame)
        {
            manager.ClearAutoAssignedLists();
            for (auto& renderable : cubes)
                manager.AutoAssign(renderable.get());
            const double start = Seconds();
            pass->Render(*device, nullptr, RenderFlag::NoFlags);
            context->Flush();
            const double elapsed = Seconds() - start;
            device->Present();
            if (frame >= kWarmUpFrames)
                total += elapsed;
        }
        manager.ClearAutoAssignedLists();

        // The reference: the same world matrices, prepared before the timed loop as the engine's
        // transforms are, and one discard-mapped object buffer per draw.
        std::vector<ObjectConstantsBuffer> constants(cubes.size());
        for (size_t i = 0; i < cubes.size(); ++i)
        {
            XMStoreFloat4x4(&constants[i].World, XMMatrixTranspose(cubes[i]->GetWorldMatrix()));
            XMStoreFloat4x4(&constants[i].InverseWorldRows, cubes[i]->GetInverseWorldMatrix());
            constants[i].ObjectColor = material->GetColor();
        }
        double plainTotal = 0.0;
        for (int frame = 0; frame < kWarmUpFrames + kMeasuredFrames; ++frame)
        {
            // One engine draw binds the pass, the buffers and the cube; the loop then only draws.
            Renderable* first = cubes.front().get();
            pass->RenderList(*device, &first, 1, nullptr, RenderFlag::NoFlags);
            context->VSSetConstantBuffers(1, 1, &plainObjectBuffer);
            context->PSSetConstantBuffers(1, 1, &plainObjectBuffer);
            const double start = Seconds();
            for (const ObjectConstantsBuffer& object : constants)
            {
                D3D11_MAPPED_SUBRESOURCE mapped;
                if (SUCCEEDED(context->Map(plainObjectBuffer, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped)))
                {
                    std::memcpy(mapped.pData, &object, sizeof(object));
                    context->Unmap(plainObjectBuffer, 0);
                }
                context->DrawIndexed(cube->GetIndexCount(), 0, 0);
            }
            context->Flush();
            const double elapsed = Seconds() - start;
            // The engine's state cache believes the object buffer is bound there.
            context->VSSetConstantBuffers(1, 1, objectBuffer);
            context->PSSetConstantBuffers(1, 1, objectBuffer);
            device->Present();
            if (frame >= kWarmUpFrames)
                plainTotal += elapsed;
        }

        const double perFrame = total / kMeasuredFrames;
        const double plainPerFrame = plainTotal / kMeasuredFrames;
        std::printf("%8d %14.3f %14.3f %16.3f %16.3f %8.2f\n", count, perFrame * 1e3, perFrame * 1e6 / count,
                    plainPerFrame * 1e3, plainPerFrame * 1e6 / count, perFrame / plainPerFrame);
    }
    RunConstantUploadBench(device->GetDevice(), device->GetDeviceContext(), constantDraws);
    plainObjectBuffer->Release();
    return 0;
}
