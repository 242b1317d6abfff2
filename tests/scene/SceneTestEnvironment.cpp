#include "SceneTestEnvironment.h"

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/Debug.h"
#include "core/Window.h"
#include "graphics/BufferContainer.h"
#include "graphics/BufferContainerManager.h"
#include "graphics/D3DClass.h"
#include "scene/GameObject.h"
#include "scene/GameObjectManager.h"
#include "scene/Renderable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

bool StartSceneTestApplication(int width, int height)
{
    static bool started = false;
    static bool ready = false;
    if (started)
        return ready;
    started = true;
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    Configuration::SetInt("Window.Width", width);
    Configuration::SetInt("Window.Height", height);
    Configuration::SetFloat("Time.FixedDeltaTime", 0.01f);
    const int errors = Debug::GetErrorCount();
    Application::InitInstance();
    D3DClass* d3d = Application::GetD3DClass();
    ready = Debug::GetErrorCount() == errors && d3d && d3d->GetDevice();
    EXPECT_TRUE(ready) << "the application did not come up";
    return ready;
}

void JoinPendingObjects(GameObjectManager& manager)
{
    std::vector<GameObject*>& pending = manager.GetPendingObjects();
    manager.GetObjects().insert(manager.GetObjects().end(), pending.begin(), pending.end());
    pending.clear();
}

void RemoveFromRenderableLists(std::initializer_list<const Renderable*> renderables)
{
    for (std::vector<Renderable*>* list : {&Renderable::GetNewRenderables(), &Renderable::GetRegistry()})
        for (const Renderable* renderable : renderables)
            list->erase(std::remove(list->begin(), list->end(), renderable), list->end());
}

std::vector<uint8_t> ReadBufferBytes(D3DClass& device, ID3D11Buffer* buffer)
{
    std::vector<uint8_t> bytes;
    if (!buffer)
        return bytes;
    D3D11_BUFFER_DESC desc{};
    buffer->GetDesc(&desc);
    desc.Usage = D3D11_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    desc.MiscFlags = 0;
    ID3D11Buffer* staging = nullptr;
    if (FAILED(device.GetDevice()->CreateBuffer(&desc, nullptr, &staging)))
        return bytes;
    device.GetDeviceContext()->CopyResource(staging, buffer);
    D3D11_MAPPED_SUBRESOURCE mapped{};
    if (SUCCEEDED(device.GetDeviceContext()->Map(staging, 0, D3D11_MAP_READ, 0, &mapped)))
    {
        bytes.resize(desc.ByteWidth);
        std::memcpy(bytes.data(), mapped.pData, desc.ByteWidth);
        device.GetDeviceContext()->Unmap(staging, 0);
    }
    staging->Release();
    return bytes;
}

std::vector<ID3D11Buffer**> SharedContainerStageBuffers(uint32_t stageFlag)
{
    return BufferContainerManager::Instance()->Get(L"GOBuf")->GetConstantBuffers(stageFlag);
}

void ResizeTestWindow(int width, int height)
{
    Window* window = Application::GetWindow();
    window->Resize(DirectX::XMINT2(width, height));
    window->PumpMessages();
    window->OnSizeChanged();
}
