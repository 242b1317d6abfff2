// A particle system in a game whose particle update pass is missing (its description names another
// pass): the system reports it once and goes through its whole life without GPU work.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/FrameWorker.h"
#include "core/MyTime.h"
#include "core/RenderPassInit.h"
#include "graphics/ComputeDispatch.h"
#include "graphics/Geometry.h"
#include "graphics/RenderPassManager.h"
#include "scene/GameObjectManager.h"
#include "tests/config/ErrorLog.h"
#include "tests/support/GpuReadback.h"
#include "tests/world/WorldTestEnvironment.h"
#include "world/ParticleSystem.h"
#include "world/ParticleSystemConstants.h"

namespace
{
void RetireTheUpdatePass()
{
    RenderPassInit update = Configuration::GetComplexType<RenderPassInit>("ParticleSystem.Update", RenderPassInit());
    update.UniqueName = L"ParticleSystemUpdateRetired";
    Configuration::SetComplexType("ParticleSystem.Update", update);
}

TEST(ParticleSystemWithoutPass, LivesWithoutGpuWorkAndOneErrorLine)
{
    ASSERT_TRUE(StartWorldTestApplication(RetireTheUpdatePass));
    ASSERT_EQ(Application::GetRenderPassManager()->FindRenderPass(L"ParticleSystemUpdate"), nullptr)
        << "needs a process of its own, as CTest runs every test";
    ErrorLog log;
    const int errors = Debug::GetErrorCount();
    const int warnings = Debug::GetWarningCount();
    MyTime::Instance()->deltaTime = 1.0 / 60.0;
    GameObjectManager manager(nullptr);
    FrameWorker worker;
    auto frame = [&]()
    {
        worker.BeginFrame(nullptr);
        manager.Update();
        worker.BeginCleanup(&manager);
        worker.EndFrame(&manager);
    };
    auto listed = [&](const GameObject* object)
    {
        const std::vector<GameObject*>& list = manager.GetObjects();
        return std::find(list.begin(), list.end(), object) != list.end();
    };

    ParticleSystem* system = manager.AddObject<ParticleSystem>(100u, Transformation());
    system->looping = false;
    system->SetDuration(1.0f);
    system->removeWhenFinished = true;
    system->emissionVelocity = DirectX::XMFLOAT3(0.0f, 1.0f, 0.0f);
    D3DClass& device = *Application::GetD3DClass();
    const std::vector<uint8_t> created = ReadBufferBytes(device, system->GetParticleBuffer());
    ASSERT_EQ(created.size(), 1024u * sizeof(ParticleRecord));
    manager.Start();

    // 1.983 s: still fading, visible, and the buffer as it was made.
    for (int updates = 0; updates <= 119; ++updates)
        frame();
    ASSERT_TRUE(listed(system));
    EXPECT_TRUE(system->stopEmission);
    EXPECT_FALSE(system->finished);
    EXPECT_EQ(system->GetUpdateDispatchCount(), 0u);
    EXPECT_EQ(system->GetResetDispatchCount(), 0u);
    EXPECT_EQ(system->GetGeometry()->GetVertexCount(), 0u) << "nothing to draw either";
    EXPECT_EQ(ReadBufferBytes(device, system->GetParticleBuffer()), created);

    // Hidden after 2 s, removed the frame after.
    frame();
    frame();
    EXPECT_FALSE(system->IsVisible());
    EXPECT_TRUE(system->finished);
    frame();
    EXPECT_FALSE(listed(system));

    const std::vector<std::string> lines = log.Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("ParticleSystemUpdate"), std::string::npos) << lines[0];
    // A warning: a missing pass costs what it draws, never the start of the game.
    EXPECT_EQ(Debug::GetErrorCount(), errors);
    EXPECT_EQ(Debug::GetWarningCount(), warnings + 1);
}
}   // namespace
